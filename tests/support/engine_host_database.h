// A fresh host database for one test on either engine: a database file (TempDatabase) or a
// database on the test run's PostgreSQL server (ServerHostDatabase), so that one table of cases
// runs on both.
#pragma once

#include "support/server_host_database.h"
#include "support/temp_database.h"

#include "platform/engine/connection.h"

#include <memory>
#include <ostream>

namespace vorna::testing {

class EngineHostDatabase {
public:
    EngineHostDatabase(engine::EngineKind engine, TempDatabaseOptions options = {});

    engine::Connection& connection();
    // Another user's session on the same database.
    std::unique_ptr<engine::Connection> openAnother() const;
    bool onServer() const { return server_ != nullptr; }

private:
    std::unique_ptr<TempDatabase> file_;
    std::unique_ptr<ServerHostDatabase> server_;
};

// "File" or "Server", for the names of parameterised tests.
const char* engineTitle(engine::EngineKind engine);

} // namespace vorna::testing

namespace vorna::engine {
void PrintTo(EngineKind engine, std::ostream* out);
} // namespace vorna::engine
