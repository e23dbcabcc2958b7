// Creation of the host database: the official tables loaded whole, the sample, the objects
// the module needs, and a failed creation leaving nothing behind.
#include "db/host_database.h"
#include "support/temp_database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace vorna::testing {
namespace {

// The table text is appended as is, so callers can pass a where clause after the table name.
std::int64_t count(engine::Connection& connection, const std::string& table) {
    return connection.queryValue("select count(*) from " + table).toInt();
}

// Full mode is checked against fixed row counts of the official tables. NCM and NBS codes share
// classificacao_fiscal and are counted apart by which code column is set. No example IBS rules are
// loaded in this mode.
TEST(HostDatabaseCreation, FullModeLoadsEveryOfficialRow) {
    TempDatabase database({HostData::Full});
    engine::Connection& connection = database.connection();
    EXPECT_EQ(count(connection, "vorna_mat.estado"), 27);
    EXPECT_EQ(count(connection, "vorna_fin.cidade"), 5570);
    EXPECT_EQ(count(connection, "vorna_ven.cnae"), 1332);
    EXPECT_EQ(count(connection, "vorna_fis.classificacao_fiscal where codigo_ncm is not null"),
              1534);
    EXPECT_EQ(count(connection, "vorna_fis.classificacao_fiscal where codigo_nbs is not null"),
              920);
    EXPECT_EQ(count(connection, "vorna_fis.situacao_tributaria_ibscbs"), 18);
    EXPECT_EQ(count(connection, "vorna_fis.cclasstrib"), 164);
    EXPECT_EQ(count(connection, "vorna_fis.parametros_ibs"), 0);
}

// One row from each source is read back to show accents, published codes and timestamps are stored
// exactly as loaded.
TEST(HostDatabaseCreation, FullModeKeepsTheSourcesValues) {
    TempDatabase database({HostData::Full});
    engine::Connection& connection = database.connection();
    EXPECT_EQ(
        connection.queryValue("select descricao from vorna_fin.cidade where id_cidade = 5300108")
            .toText(),
        "Brasília");
    EXPECT_EQ(
        connection.queryValue("select uf from vorna_fin.cidade where codigo = '2201919'").toText(),
        "PI"); // one of the codes whose check digit fails in the source: kept as published
    EXPECT_TRUE(
        connection
            .queryValue("select descricao from vorna_ven.cnae where codigo_cnae = '4711-3/01'")
            .toText()
            .starts_with("COMÉRCIO VAREJISTA DE MERCADORIAS"));
    EXPECT_EQ(connection
                  .queryValue("select data_inicio_vigencia from vorna_fis.cclasstrib "
                              "where cclass_trib = '515001'")
                  .toDateTime()
                  .toText(),
              "2025-09-30 15:52:36");
}

// The sample keeps all 27 states and all 164 cclasstrib rows but only six cities, so the example
// rules must still resolve against that reduced set.
TEST(HostDatabaseCreation, SampleModeHoldsWhatTheExamplesUse) {
    TempDatabase database({HostData::Sample, true});
    engine::Connection& connection = database.connection();
    EXPECT_EQ(count(connection, "vorna_mat.estado"), 27);
    EXPECT_EQ(count(connection, "vorna_fin.cidade"), 6);
    EXPECT_EQ(count(connection, "vorna_fis.cclasstrib"), 164);
    // Every key of every example rule finds its reference row.
    for (const char* table : {"parametros_ibs", "parametros_cbs"}) {
        // A rule row counts as broken when an optional key is set but has no matching reference
        // row, or when its cclasstrib key has none. A count of zero means every key resolves.
        const std::string missing =
            std::string("vorna_fis.") + table + " p where " +
            "(p.uf_destino is not null and not exists (select 1 from vorna_mat.estado e where e.uf "
            "= p.uf_destino))"
            " or (p.municipio_destino is not null and not exists (select 1 from vorna_fin.cidade c "
            "where c.id_cidade = p.municipio_destino))"
            " or (p.id_cnae is not null and not exists (select 1 from vorna_ven.cnae n where "
            "n.id_cnae = p.id_cnae))"
            " or (p.id_classificacao_fiscal is not null and not exists (select 1 from "
            "vorna_fis.classificacao_fiscal f where f.id_classificacao_fiscal = "
            "p.id_classificacao_fiscal))"
            " or not exists (select 1 from vorna_fis.cclasstrib t where t.id_cclasstrib = "
            "p.id_cclasstrib)";
        EXPECT_EQ(count(connection, missing), 0) << table;
    }
    EXPECT_EQ(count(connection, "vorna_fis.parametros_ibs"), 4);
    EXPECT_EQ(count(connection, "vorna_fis.parametros_cbs"), 3);
}

// Creating over an existing file throws. A failing creation, from a missing data folder or from
// empty options, throws and leaves no file behind. The inner block closes the first connection
// before the second attempt.
TEST(HostDatabaseCreation, RefusesAnExistingFileAndRemovesAFailedOne) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("host.db").toStdString();
    hostdb::CreateOptions options;
    options.referenceData = hostdb::ReferenceData::Sample;
    options.rolePassword = TempDatabase::rolePassword();
    {
        auto created = hostdb::createFile(path, options);
        EXPECT_TRUE(hostdb::isCreated(*created));
    }
    EXPECT_THROW(hostdb::createFile(path, options), std::runtime_error);

    const std::string broken = folder.filePath("broken.db").toStdString();
    // A data folder that does not exist makes the creation fail, and the check below shows its
    // partial file is removed.
    options.dataDirectory = folder.filePath("no-such-folder").toStdString();
    EXPECT_THROW(hostdb::createFile(broken, options), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(broken));

    // With the data folder back to empty and no role password, the options are refused with
    // invalid_argument, and no file remains.
    options.dataDirectory.clear();
    options.rolePassword.clear();
    EXPECT_THROW(hostdb::createFile(broken, options), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(broken));
}

// A second connection to the same database must find both the routine and the creation marker, not
// just the connection that created them.
TEST(HostDatabaseCreation, ConnectionsOfOtherSessionsSeeTheRoutines) {
    TempDatabase database;
    auto other = database.openAnother();
    EXPECT_EQ(other->queryValue("select vorna.pkg_erro.mensagem_erro('x') from dual").toText(),
              "x");
    EXPECT_TRUE(hostdb::isCreated(*other));
}

} // namespace
} // namespace vorna::testing
