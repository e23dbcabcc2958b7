// A fresh, empty database for one test on either engine: the file engine in memory with the
// engine's catalog, or a database of its own on the test run's server (ServerDatabase), so that
// one table of cases runs on both.
#pragma once

#include "support/server_database.h"

#include "platform/engine/connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vorna::testing {

class EngineDatabase {
public:
    explicit EngineDatabase(engine::EngineKind engine);

    engine::Connection& connection() { return server_ ? server_->connection() : *file_; }

private:
    std::unique_ptr<ServerDatabase> server_;
    std::unique_ptr<engine::Connection> file_;
};

// "Sqlite" or "Postgres": the names of the cases of a test parameterised by engine.
std::string engineName(const ::testing::TestParamInfo<engine::EngineKind>& info);

} // namespace vorna::testing
