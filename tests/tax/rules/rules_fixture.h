// A fresh host database with the "Data_Base" connection attached to it, as the module runs
// after DBSync, without any window: the fixture of the rules' tests and the base of the
// screen's (tax/screen/screen_fixture.h).
#pragma once

#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/engine/catalog.h"
#include "support/engine_host_database.h"
#include "support/server_host_database.h"
#include "support/temp_database.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

namespace vorna::testing {

class RulesFixture : public ::testing::Test {
protected:
    virtual TempDatabaseOptions databaseOptions() const { return {}; }
    // The same database on the test run's PostgreSQL server instead of a file.
    virtual bool onServer() const { return false; }

    void SetUp() override {
        database = std::make_unique<dataset::Database>();
        database->setDatabaseName("Data_Base");
        if (onServer()) {
            server = std::make_unique<ServerHostDatabase>(databaseOptions());
            database->setHandle(static_cast<PGconn*>(server->connection().nativeHandle()));
        } else {
            temp = std::make_unique<TempDatabase>(databaseOptions());
            database->setHandle(temp->connection().handle());
        }
    }

    void TearDown() override {
        database.reset();
        temp.reset();
        server.reset();
    }

    engine::Connection& host() { return server ? server->connection() : temp->connection(); }
    // Another user's session on the same database.
    std::unique_ptr<engine::Connection> another() const {
        return server ? server->openAnother() : temp->openAnother();
    }

    std::int64_t count(const std::string& table, const std::string& where = "1 = 1") {
        return host().queryValue("select count(*) from " + table + " where " + where).toInt();
    }
    engine::Value value(const std::string& sql, const engine::Binds& binds = {}) {
        return host().queryValue(sql, binds);
    }

    static engine::Value day(const QDate& d) {
        return engine::DateTime::fromParts(d.year(), d.month(), d.day());
    }
    static engine::Value noDate() { return engine::Value::null(engine::ValueType::DateTime); }
    static engine::Value noNumber() { return engine::Value::null(engine::ValueType::Float); }
    static engine::Value noText() { return engine::Value::null(engine::ValueType::Text); }

    // A stored rule with the keys that matter to the conflict check.
    void storeRule(const std::string& tax, int id, int level, engine::Value uf,
                   engine::Value municipio, engine::Value from, engine::Value to,
                   engine::Value cnae = noNumber(), engine::Value ncm = noNumber()) {
        host().execute("insert into vorna_fis.parametros_" + tax + " (id_parametros_" + tax +
                           ", nivel, uf_destino, municipio_destino, id_cnae, "
                           "id_classificacao_fiscal, id_cclasstrib, codigo_sit_tributaria_ibscbs, "
                           "data_inicial_vigencia, data_final_vigencia) values (:id, :nivel, "
                           ":uf, :mun, :cnae, :ncm, 1, '000', :ini, :fim)",
                       {{"id", id},
                        {"nivel", level},
                        {"uf", uf},
                        {"mun", municipio},
                        {"cnae", cnae},
                        {"ncm", ncm},
                        {"ini", from},
                        {"fim", to}});
    }

    std::unique_ptr<TempDatabase> temp;
    std::unique_ptr<ServerHostDatabase> server;
    std::unique_ptr<dataset::Database> database;
};

// A test run once on each engine: a database file and the test run's PostgreSQL server.
// Its suite is instantiated with INSTANTIATE_TEST_SUITE_P(Engines, Suite, eachEngine(),
// engineName); its program's tests need the pg_server fixture (see CMakeLists.txt).
template <class Base>
class OnEachEngine : public Base, public ::testing::WithParamInterface<engine::EngineKind> {
protected:
    bool onServer() const override { return this->GetParam() == engine::EngineKind::Postgres; }
};

inline auto eachEngine() {
    return ::testing::Values(engine::EngineKind::Sqlite, engine::EngineKind::Postgres);
}

inline std::string engineName(const ::testing::TestParamInfo<engine::EngineKind>& info) {
    return engineTitle(info.param);
}

// A table of cases run once on each engine: the parameter is the engine and the case, the
// suite instantiated with INSTANTIATE_TEST_SUITE_P(Engines, Suite, eachEngineWith(cases),
// engineAndCaseName<Case>(name of a case)).
template <class Base, class Case>
class OnEachEngineWith
    : public Base,
      public ::testing::WithParamInterface<std::tuple<engine::EngineKind, Case>> {
protected:
    bool onServer() const override {
        return std::get<0>(this->GetParam()) == engine::EngineKind::Postgres;
    }
    const Case& testCase() const { return std::get<1>(this->GetParam()); }
};

template <class Cases> auto eachEngineWith(Cases cases) {
    return ::testing::Combine(eachEngine(), cases);
}

template <class Case, class CaseName> auto engineAndCaseName(CaseName caseName) {
    return [caseName](const ::testing::TestParamInfo<std::tuple<engine::EngineKind, Case>>& info) {
        return std::string(engineTitle(std::get<0>(info.param))) + "_" +
               std::string(caseName(std::get<1>(info.param)));
    };
}

} // namespace vorna::testing
