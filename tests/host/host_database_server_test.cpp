// The host database created on a database server: the same objects and rows as in a file,
// a second creation that changes nothing, a database holding part of it refused.
#include "db/host_database.h"
#include "platform/engine/catalog.h"
#include "support/server_database.h"
#include "support/server_host_database.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace vorna::testing {
namespace {

hostdb::CreateOptions sampleOptions() {
    hostdb::CreateOptions options;
    options.referenceData = hostdb::ReferenceData::Sample;
    options.rolePassword = TempDatabase::rolePassword();
    return options;
}

// An empty database of its own on the test server, dropped at the end.
class EmptyServerDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        name = ServerHostDatabase::createEmptyDatabase();
        connection = engine::Connection::openServer(ServerHostDatabase::uriOf(name));
    }
    void TearDown() override {
        connection.reset();
        ServerHostDatabase::dropDatabase(name);
    }
    std::int64_t count(const std::string& from) {
        return connection->queryValue("select count(*) from " + from).toInt();
    }
    std::string name;
    std::unique_ptr<engine::Connection> connection;
};

// Tables whose content the creation fills, and what the file of the same mode holds.
const char* const kFilledTables[] = {
    "dual",
    "vorna.dual",
    "vorna.config_vorna",
    "vorna.erro_traducao",
    "vorna_fis.empresa",
    "vorna_mat.estado",
    "vorna_fin.cidade",
    "vorna_ven.cnae",
    "vorna_fis.classificacao_fiscal",
    "vorna_fis.situacao_tributaria_ibscbs",
    "vorna_fis.cclasstrib",
    "vorna_fis.regra_nivel",
    "vorna_fis.v_regras_ibs",
    "vorna_fis.v_regras_cbs",
    "vorna_fis.parametros_ibs",
    "vorna_fis.parametros_cbs",
    "vorna.vorna_session",
    "vorna_fis.contabilizacao_pendente",
    "vorna_fis.inconsistencia_contabilizacao",
};

TEST_F(EmptyServerDatabase, CreationHoldsWhatAFileOfTheSameModeHolds) {
    ASSERT_FALSE(hostdb::isCreated(*connection));
    const hostdb::ServerCreation result = hostdb::createOnServer(*connection, sampleOptions());
    EXPECT_NE(result, hostdb::ServerCreation::AlreadyCreated);
    EXPECT_TRUE(hostdb::isCreated(*connection));

    TempDatabase file({HostData::Sample, true});
    for (const char* table : kFilledTables)
        EXPECT_EQ(
            count(table),
            file.connection().queryValue(std::string("select count(*) from ") + table).toInt())
            << table;
    // Same reference values, accents included.
    EXPECT_EQ(
        connection->queryValue("select descricao from vorna_fin.cidade where id_cidade = 5300108")
            .toText(),
        "Brasília");
    // The sequences continue after the example rules.
    EXPECT_EQ(
        connection->queryValue("select vorna_fis.sq_parametros_ibs.nextval from dual").toInt(), 5);
    EXPECT_EQ(
        connection->queryValue("select vorna_fis.sq_parametros_cbs.nextval from dual").toInt(), 4);
    // The role opens with the password of the settings, and only with it.
    EXPECT_NO_THROW(connection->execute("SET ROLE VORNA_USER IDENTIFIED BY \"" +
                                        TempDatabase::rolePassword() + "\""));
    EXPECT_THROW(connection->execute("SET ROLE VORNA_USER IDENTIFIED BY \"ERRADA\""),
                 engine::Error);
    // The indexes of the rule listing and of the resolver's look-ups.
    EXPECT_EQ(connection
                  ->queryValue("select count(*) from pg_indexes where schemaname = 'vorna_fis' "
                               "and tablename in ('parametros_ibs', 'parametros_cbs') "
                               "and indexname like 'ix_parametros_%'")
                  .toInt(),
              10);
}

TEST_F(EmptyServerDatabase, SecondCreationChangesNothing) {
    ASSERT_NE(hostdb::createOnServer(*connection, sampleOptions()),
              hostdb::ServerCreation::AlreadyCreated);
    connection->execute("update vorna_mat.estado set nome = 'Editado' where uf = 'SP'");
    const std::string salt =
        connection->queryValue("select salt from vorna_engine.role where name = 'VORNA_USER'")
            .toText();
    const std::int64_t objects =
        connection
            ->queryValue("select count(*) from pg_class c join pg_namespace n "
                         "on n.oid = c.relnamespace where n.nspname like 'vorna%'")
            .toInt();

    EXPECT_EQ(hostdb::createOnServer(*connection, sampleOptions()),
              hostdb::ServerCreation::AlreadyCreated);
    EXPECT_EQ(connection->queryValue("select nome from vorna_mat.estado where uf = 'SP'").toText(),
              "Editado");
    EXPECT_EQ(connection->queryValue("select salt from vorna_engine.role where name = 'VORNA_USER'")
                  .toText(),
              salt);
    EXPECT_EQ(connection
                  ->queryValue("select count(*) from pg_class c join pg_namespace n "
                               "on n.oid = c.relnamespace where n.nspname like 'vorna%'")
                  .toInt(),
              objects);
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 4);
}

TEST_F(EmptyServerDatabase, PartOfTheHostDatabaseIsRefusedAndLeftAlone) {
    engine::catalog::install(*connection); // the host's schemas
    connection->execute("create table vorna_fis.parametros_ibs (id_parametros_ibs number)");
    connection->execute("insert into vorna_fis.parametros_ibs values (77)");
    try {
        hostdb::createOnServer(*connection, sampleOptions());
        FAIL() << "created over part of a host database";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("nada foi alterado"), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(hostdb::isCreated(*connection));
    EXPECT_EQ(count("vorna_fis.parametros_ibs"), 1);
}

TEST_F(EmptyServerDatabase, FailedCreationLeavesNoHostTable) {
    hostdb::CreateOptions options = sampleOptions();
    options.dataDirectory = "/no/such/folder";
    EXPECT_THROW(hostdb::createOnServer(*connection, options), std::runtime_error);
    EXPECT_FALSE(hostdb::isCreated(*connection));
    // A later run with the reference files succeeds: nothing of the failed one is in the way.
    EXPECT_NE(hostdb::createOnServer(*connection, sampleOptions()),
              hostdb::ServerCreation::AlreadyCreated);
    EXPECT_TRUE(hostdb::isCreated(*connection));
}

// The engine's catalog (schemas, tables, some 45 functions) goes in the creation's transaction:
// a creation that fails half-way, after the catalog, leaves none of it either.
TEST_F(EmptyServerDatabase, FailedCreationLeavesNothingOfTheEngineEither) {
    hostdb::CreateOptions options = sampleOptions();
    options.dataDirectory = "/no/such/folder"; // fails after the catalog and the tables
    EXPECT_THROW(hostdb::createOnServer(*connection, options), std::runtime_error);
    EXPECT_EQ(
        connection->queryValue("select count(*) from pg_namespace where nspname like 'vorna%'")
            .toInt(),
        0);
    EXPECT_EQ(connection
                  ->queryValue("select count(*) from pg_proc p join pg_namespace n on n.oid = "
                               "p.pronamespace where n.nspname like 'vorna%'")
                  .toInt(),
              0);
}

TEST(ServerHostDatabaseCopies, EachTestGetsItsOwnCopyOfTheTemplate) {
    ServerHostDatabase first({HostData::Sample, true});
    ServerHostDatabase second({HostData::Sample, true});
    first.connection().execute("delete from vorna_fis.parametros_ibs");
    EXPECT_EQ(
        second.connection().queryValue("select count(*) from vorna_fis.parametros_ibs").toInt(), 4);
    EXPECT_TRUE(hostdb::isCreated(second.connection()));
}

} // namespace
} // namespace vorna::testing
