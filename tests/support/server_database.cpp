/*
 * Creates one database per test on the shared PostgreSQL test server, which is found through the
 * conninfo file that the cluster script leaves in the test folder, and runs short-lived clusters
 * of a test's own for held commits. ServerDatabase opens a passing admin session on the
 * maintenance database to create a uniquely named database, then connects to it, installs the
 * engine catalog and sets the user. Its destructor closes its own connection before dropping with
 * FORCE. HeldCommitServer starts its own cluster through the same script in a mkdtemp folder and
 * keeps one admin session until stop.
 */
#include "server_database.h"

#include "platform/engine/catalog.h"
#include "platform/engine/postgres/pg_connection.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#ifndef VORNA_SOURCE_DIR_DEFAULT
// When the build does not define it, the script path becomes "/scripts/pg_test_cluster.sh"
// relative to the root.
#define VORNA_SOURCE_DIR_DEFAULT ""
#endif
#ifndef VORNA_PG_TEST_DIR_DEFAULT
#define VORNA_PG_TEST_DIR_DEFAULT ""
#endif

namespace vorna::testing {

namespace {

std::string testDir() {
    const char* dir = std::getenv("VORNA_PG_TEST_DIR");
    // The environment variable wins only when it is set and not empty; an empty value falls back
    // to the build default.
    return dir && *dir ? dir : VORNA_PG_TEST_DIR_DEFAULT;
}

// postgresql://vorna@/postgres?host=... with another database name.
std::string withDatabase(const std::string& uri, const std::string& database) {
    const std::string from = "@/postgres?";
    const auto at = uri.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("unexpected test server URI: " + uri);
    // Only the first "@/postgres?" is replaced, so the host and query part after it stay as they
    // were.
    return uri.substr(0, at) + "@/" + database + "?" + uri.substr(at + from.size());
}

std::string newDatabaseName() {
    static std::atomic<int> counter{0};
    // The process id keeps names apart across test programs run together, and the atomic counter
    // keeps concurrent calls in one process apart; the first call ends in "_1".
    return "vorna_t_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

} // namespace

std::string ServerDatabase::serverUri() {
    const std::string file = testDir() + "/conninfo";
    std::ifstream in(file);
    std::string uri;
    // A missing file, an unreadable first line and an empty first line all count as no server.
    if (!in || !std::getline(in, uri) || uri.empty())
        throw std::runtime_error("the PostgreSQL test server is not running (no " + file +
                                 "): run the tests through ctest, which starts it with "
                                 "scripts/pg_test_cluster.sh");
    return uri;
}

std::string ServerDatabase::serverLogPath() {
    const std::string file = testDir() + "/cluster";
    std::ifstream in(file);
    std::string cluster;
    if (!in || !std::getline(in, cluster) || cluster.empty())
        throw std::runtime_error("the PostgreSQL test server is not running (no " + file + ")");
    return cluster + "/server.log";
}

ServerDatabase::ServerDatabase() : name_(newDatabaseName()) {
    const std::string server = serverUri();
    {
        // The admin session ends at the block's close, before the test's own connection opens.
        auto admin = engine::Connection::openServer(server);
        admin->execute("CREATE DATABASE " + name_);
    }
    uri_ = withDatabase(server, name_);
    connection_ = engine::Connection::openServer(uri_);
    engine::catalog::install(*connection_);
    connection_->setUser("VORNA_TESTE");
}

ServerDatabase::~ServerDatabase() {
    // Closing this object's own session first leaves the FORCE drop only other sessions to end.
    connection_.reset();
    try {
        auto admin = engine::Connection::openServer(serverUri());
        admin->execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
        // The cluster goes at the end of the run anyway.
    }
}

std::unique_ptr<engine::Connection> ServerDatabase::openAnother() const {
    auto c = engine::Connection::openServer(uri_);
    c->setUser("VORNA_TESTE");
    return c;
}

namespace {

int runClusterScript(const std::string& action, const std::string& dir,
                     const std::string& options) {
    const std::string command = "VORNA_PG_TEST_SERVER_OPTIONS='" + options + "' " +
                                VORNA_SOURCE_DIR_DEFAULT + "/scripts/pg_test_cluster.sh " + action +
                                " " + dir + " >/dev/null";
    return std::system(command.c_str());
}

} // namespace

HeldCommitServer::HeldCommitServer() {
    char folder[] = "/tmp/vorna-held.XXXXXX";
    if (!::mkdtemp(folder))
        throw std::runtime_error("cannot make a folder for a test server");
    dir_ = folder;
    // Commits wait for a standby only in the sessions that ask for it.
    if (runClusterScript("start", dir_,
                         "-c synchronous_standby_names=vorna_absent -c synchronous_commit=local") !=
        0)
        throw std::runtime_error("the test's own PostgreSQL server did not start");
    running_ = true;
    std::ifstream in(dir_ + "/conninfo");
    // The script writes conninfo into the folder it was given.
    if (!std::getline(in, uri_) || uri_.empty())
        throw std::runtime_error("the test's own PostgreSQL server left no URI");
    admin_ = engine::Connection::openServer(uri_);
}

HeldCommitServer::~HeldCommitServer() {
    try {
        stop();
    } catch (...) {
    }
    std::remove((dir_ + "/initdb.log").c_str());
    ::rmdir(dir_.c_str());
}

std::string HeldCommitServer::createDatabase() {
    const std::string name = newDatabaseName();
    admin_->execute("CREATE DATABASE " + name);
    return withDatabase(uri_, name);
}

int HeldCommitServer::waitForHeldCommit(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        // max() picks one process when several sessions wait, and gives null when none waits.
        const engine::Value pid = admin_->queryValue(
            "select max(pid) from pg_stat_activity where wait_event = 'SyncRep'");
        if (!pid.isNull())
            return static_cast<int>(pid.toInt());
        // Polls every 50 ms, so the default 180000 ms allows about 3600 queries.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

void HeldCommitServer::endSession(int pid) {
    static_cast<engine::PgConnection&>(*admin_).exec("SELECT pg_terminate_backend(" +
                                                     std::to_string(pid) + ")");
}

void HeldCommitServer::stop() {
    // A second call returns here, so the destructor after an explicit stop does nothing more.
    if (!running_)
        return;
    // The admin session is closed before the script stops the server under it.
    admin_.reset();
    running_ = false;
    runClusterScript("stop", dir_, "");
}

} // namespace vorna::testing
