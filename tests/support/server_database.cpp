#include "server_database.h"

#include "platform/engine/catalog.h"

#include <atomic>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#ifndef VORNA_PG_TEST_DIR_DEFAULT
#define VORNA_PG_TEST_DIR_DEFAULT ""
#endif

namespace vorna::testing {

namespace {

std::string testDir() {
    const char* dir = std::getenv("VORNA_PG_TEST_DIR");
    return dir && *dir ? dir : VORNA_PG_TEST_DIR_DEFAULT;
}

// postgresql://vorna@/postgres?host=... with another database name.
std::string withDatabase(const std::string& uri, const std::string& database) {
    const std::string from = "@/postgres?";
    const auto at = uri.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("unexpected test server URI: " + uri);
    return uri.substr(0, at) + "@/" + database + "?" + uri.substr(at + from.size());
}

std::string newDatabaseName() {
    static std::atomic<int> counter{0};
    return "vorna_t_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

} // namespace

std::string ServerDatabase::serverUri() {
    const std::string file = testDir() + "/conninfo";
    std::ifstream in(file);
    std::string uri;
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
        auto admin = engine::Connection::openServer(server);
        admin->execute("CREATE DATABASE " + name_);
    }
    uri_ = withDatabase(server, name_);
    connection_ = engine::Connection::openServer(uri_);
    engine::catalog::install(*connection_);
    connection_->setUser("VORNA_TESTE");
}

ServerDatabase::~ServerDatabase() {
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

} // namespace vorna::testing
