// vorna-sql on a database server named by a postgresql:// URI.
#include "support/server_database.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace vorna::testing {
namespace {

struct Result {
    int exitCode;
    std::string out;
    std::string err;
};

Result runSql(const std::string& database, const QStringList& arguments) {
    QProcess process;
    const QString configured = qEnvironmentVariable("VORNA_BIN_DIR");
    const QString bin = configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured;
    process.start(bin + "/vorna-sql",
                  QStringList{"--db", QString::fromStdString(database)} + arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return {-1, "", "vorna-sql did not finish: " + process.errorString().toStdString()};
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

TEST(VornaSqlServer, RunsQueriesAndCommitsChanges) {
    ServerDatabase db;
    db.connection().execute("CREATE TABLE VORNA_MAT.ESTADO (UF VARCHAR2(2), NOME VARCHAR2(60))");
    const Result insert = runSql(db.uri(), {"insert into vorna_mat.estado values (:uf, :nome)",
                                            "--bind", "uf=SP", "--bind", "nome=São Paulo"});
    ASSERT_EQ(insert.exitCode, 0) << insert.err;
    EXPECT_EQ(db.connection().queryValue("select nome from vorna_mat.estado").toText(),
              "São Paulo");
    const Result query = runSql(db.uri(), {"--user", "ANA",
                                           "select uf, upper(nome) nome, user \"USER\" from "
                                           "vorna_mat.estado where nome like 'S%'"});
    ASSERT_EQ(query.exitCode, 0) << query.err;
    EXPECT_EQ(query.out, "UF\tNOME\tUSER\nSP\tSÃO PAULO\tANA\n");
}

TEST(VornaSqlServer, RefusesAPasswordOnTheCommandLineWithoutShowingIt) {
    const Result result =
        runSql("postgresql://vorna:Segredo-123@localhost/vorna", {"select 1 from dual"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "vorna-sql: a senha não vai na linha de comando: ponha-a em ~/.pgpass "
                          "(modo 0600) ou na variável PGPASSWORD\n");
    EXPECT_EQ(result.err.find("Segredo-123"), std::string::npos);
    EXPECT_EQ(result.out, "");
}

TEST(VornaSqlServer, AServerErrorGivesItsMessageAndStatusOne) {
    ServerDatabase db;
    const Result result = runSql(db.uri(), {"select nada from vorna_mat.nao_existe"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("vorna_mat.nao_existe"), std::string::npos) << result.err;
}

} // namespace
} // namespace vorna::testing
