// A fresh database for one test on the throw-away PostgreSQL server that the test run starts
// (scripts/pg_test_cluster.sh, run by ctest before the tests that need it). The server's
// schemas and the engine's objects are installed; the database is dropped afterwards.
//
// Without the server the constructor fails the test loudly: a server test never passes by
// skipping.
#pragma once

#include "platform/engine/connection.h"

#include <memory>
#include <string>

namespace vorna::testing {

class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // The connection on the test's database, user "VORNA_TESTE".
    engine::Connection& connection() { return *connection_; }
    // A second session on the same database.
    std::unique_ptr<engine::Connection> openAnother() const;
    const std::string& uri() const { return uri_; }

    // The URI of the test server's maintenance database; throws when no server runs.
    static std::string serverUri();
    // The test server's log file (what the server writes about every session).
    static std::string serverLogPath();

private:
    std::string name_;
    std::string uri_;
    std::unique_ptr<engine::Connection> connection_;
};

} // namespace vorna::testing
