/*
 * Holds exactly one of two owners, chosen by engine: a ServerHostDatabase for Postgres, otherwise
 * a TempDatabase. connection and openAnother forward to whichever is set.
 */
#include "engine_host_database.h"

namespace vorna::testing {

EngineHostDatabase::EngineHostDatabase(engine::EngineKind engine, TempDatabaseOptions options) {
    if (engine == engine::EngineKind::Postgres)
        server_ = std::make_unique<ServerHostDatabase>(options);
    else
        file_ = std::make_unique<TempDatabase>(options);
}

engine::Connection& EngineHostDatabase::connection() {
    return server_ ? server_->connection() : file_->connection();
}

std::unique_ptr<engine::Connection> EngineHostDatabase::openAnother() const {
    return server_ ? server_->openAnother() : file_->openAnother();
}

const char* engineTitle(engine::EngineKind engine) {
    return engine == engine::EngineKind::Postgres ? "Server" : "File";
}

} // namespace vorna::testing

namespace vorna::engine {
// Placed in EngineKind's own namespace so that googletest finds it and prints "Server" or "File"
// in test output.
void PrintTo(EngineKind engine, std::ostream* out) {
    *out << testing::engineTitle(engine);
}
} // namespace vorna::engine
