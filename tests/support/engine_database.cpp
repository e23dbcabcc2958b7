/*
 * Builds an empty database for one test. For Postgres a ServerDatabase owns the connection;
 * otherwise an in-memory file-engine connection is opened and the engine catalog is installed on
 * it.
 */
#include "engine_database.h"

#include "platform/engine/catalog.h"

namespace vorna::testing {

EngineDatabase::EngineDatabase(engine::EngineKind engine) {
    if (engine == engine::EngineKind::Postgres) {
        server_ = std::make_unique<ServerDatabase>();
        return;
    }
    file_ = engine::Connection::open(":memory:");
    engine::catalog::install(*file_);
}

std::string engineName(const ::testing::TestParamInfo<engine::EngineKind>& info) {
    return info.param == engine::EngineKind::Postgres ? "Postgres" : "Sqlite";
}

} // namespace vorna::testing
