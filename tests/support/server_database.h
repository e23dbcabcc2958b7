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

// A PostgreSQL cluster of one test's own (scripts/pg_test_cluster.sh in a folder of its own), for
// what the shared one must not see: it is stopped, and its commits are held. A session that asks
// for synchronous commits (PGOPTIONS=kHoldCommits in a program's environment) waits in every
// COMMIT for a standby that never comes, until it is ended or the server stops; every other
// session commits at once.
class HeldCommitServer {
public:
    HeldCommitServer();
    ~HeldCommitServer();
    HeldCommitServer(const HeldCommitServer&) = delete;
    HeldCommitServer& operator=(const HeldCommitServer&) = delete;

    static constexpr const char* kHoldCommits = "-c synchronous_commit=on";

    // A new empty database on this server; its URI.
    std::string createDatabase();
    // The server process of a session held in its COMMIT, once there is one; 0 after `timeoutMs`.
    int waitForHeldCommit(int timeoutMs = 180000);
    // Ends a session as an administrator does (pg_terminate_backend): the commit stays written,
    // its client sees the connection drop.
    void endSession(int pid);
    // Stops the server at once and removes it.
    void stop();

private:
    std::string dir_;
    std::string uri_;
    bool running_ = false;
    std::unique_ptr<engine::Connection> admin_;
};

} // namespace vorna::testing
