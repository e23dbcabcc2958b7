// A fresh host database for one test on the throw-away PostgreSQL server of the test run
// (see server_database.h): the host schema with the sample reference data, optionally the
// example rules, the role VORNA_USER with TempDatabase::rolePassword(). Each mode is built
// once per test binary into a template database that every ServerHostDatabase copies with
// CREATE DATABASE ... TEMPLATE, so a test pays only the copy. Dropped afterwards.
#pragma once

#include "support/temp_database.h"

#include "platform/engine/connection.h"

#include <memory>
#include <string>

namespace vorna::testing {

class ServerHostDatabase {
public:
    explicit ServerHostDatabase(TempDatabaseOptions options = {});
    ~ServerHostDatabase();
    ServerHostDatabase(const ServerHostDatabase&) = delete;
    ServerHostDatabase& operator=(const ServerHostDatabase&) = delete;

    // The connection on the test's database, user "VORNA_TESTE".
    engine::Connection& connection() { return *connection_; }
    // A second session on the same database (another user's machine).
    std::unique_ptr<engine::Connection> openAnother() const;
    // The test database's URI (no password: the test server trusts its socket's owner).
    const std::string& uri() const { return uri_; }

    // The URI of database `name` on the test server.
    static std::string uriOf(const std::string& name);
    // An empty database of its own on the test server, for tests that create the host database
    // themselves; dropped with dropDatabase().
    static std::string createEmptyDatabase();
    static void dropDatabase(const std::string& name);

private:
    std::string name_;
    std::string uri_;
    std::unique_ptr<engine::Connection> connection_;
};

} // namespace vorna::testing
