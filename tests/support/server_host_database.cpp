#include "server_host_database.h"

#include "server_database.h"

#include "db/host_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

#include <unistd.h>

namespace vorna::testing {
namespace {

std::string newName(const char* prefix) {
    static std::atomic<int> counter{0};
    return std::string(prefix) + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

void onServer(const std::string& statement) {
    auto admin = engine::Connection::openServer(ServerDatabase::serverUri());
    admin->execute(statement);
}

// The template databases of this binary, dropped when the test run ends. The drop runs from the
// run's tear-down, not from a static destructor: by then the engine's own statics may be gone.
struct Templates : ::testing::Environment {
    std::map<std::pair<HostData, bool>, std::string> names;
    std::mutex guard;
    void TearDown() override {
        std::lock_guard lock(guard);
        for (const auto& [key, name] : names) {
            try {
                onServer("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            } catch (...) {
                // The cluster goes at the end of the run anyway.
            }
        }
        names.clear();
    }
};

Templates& runTemplates() {
    // gtest owns the environment and calls its TearDown after the last test.
    static Templates* const templates = [] {
        auto* environment = new Templates;
        ::testing::AddGlobalTestEnvironment(environment);
        return environment;
    }();
    return *templates;
}

const std::string& templateDatabase(const TempDatabaseOptions& options) {
    Templates& templates = runTemplates();
    std::lock_guard lock(templates.guard);
    const auto key = std::make_pair(options.data, options.exampleRules);
    if (auto found = templates.names.find(key); found != templates.names.end())
        return found->second;
    const std::string name = newName("vorna_tpl_");
    onServer("CREATE DATABASE " + name);
    {
        auto connection = engine::Connection::openServer(ServerHostDatabase::uriOf(name));
        hostdb::CreateOptions create;
        create.referenceData = options.data == HostData::Full ? hostdb::ReferenceData::Full
                                                              : hostdb::ReferenceData::Sample;
        create.exampleRules = options.exampleRules;
        create.rolePassword = TempDatabase::rolePassword();
        hostdb::createOnServer(*connection, create);
    } // a template must have no session on it when it is copied
    return templates.names.emplace(key, name).first->second;
}

} // namespace

std::string ServerHostDatabase::uriOf(const std::string& name) {
    // postgresql://vorna@/postgres?host=... with another database name.
    const std::string server = ServerDatabase::serverUri();
    const std::string from = "@/postgres?";
    const auto at = server.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("unexpected test server URI: " + server);
    return server.substr(0, at) + "@/" + name + "?" + server.substr(at + from.size());
}

std::string ServerHostDatabase::createEmptyDatabase() {
    const std::string name = newName("vorna_e_");
    onServer("CREATE DATABASE " + name);
    return name;
}

void ServerHostDatabase::dropDatabase(const std::string& name) {
    try {
        onServer("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    } catch (...) {
        // The cluster goes at the end of the run anyway.
    }
}

ServerHostDatabase::ServerHostDatabase(TempDatabaseOptions options) : name_(newName("vorna_h_")) {
    const std::string from = templateDatabase(options);
    onServer("CREATE DATABASE " + name_ + " TEMPLATE " + from);
    uri_ = uriOf(name_);
    connection_ = engine::Connection::openServer(uri_);
    connection_->setUser("VORNA_TESTE");
}

ServerHostDatabase::~ServerHostDatabase() {
    connection_.reset();
    dropDatabase(name_);
}

std::unique_ptr<engine::Connection> ServerHostDatabase::openAnother() const {
    auto connection = engine::Connection::openServer(uri_);
    connection->setUser("VORNA_TESTE");
    return connection;
}

} // namespace vorna::testing
