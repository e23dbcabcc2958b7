// vorna-sql as users run it: a process on a database file, its output and exit status.
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace vorna::testing {
namespace {

// The folder of the built programs: $VORNA_BIN_DIR, else the folder of this test binary
// (every binary of the build lands in the same bin folder).
QString binFolder() {
    const QString configured = qEnvironmentVariable("VORNA_BIN_DIR");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured;
}

struct Result {
    int exitCode;
    std::string out;
    std::string err;
};

Result runSql(const std::string& database, const QStringList& arguments) {
    QProcess process;
    const QString program = binFolder() + "/vorna-sql";
    process.start(program, QStringList{"--db", QString::fromStdString(database)} + arguments);
    if (!process.waitForFinished(30000))
        return {-1, "", "vorna-sql did not finish: " + process.errorString().toStdString()};
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

TEST(VornaSqlProcess, PrintsHeaderAndTabSeparatedRows) {
    TempDatabase database;
    const Result result = runSql(
        database.path(),
        {"select uf, nome from vorna_mat.estado where uf like :p order by uf", "--bind", "p=S%"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "UF\tNOME\nSC\tSanta Catarina\nSE\tSergipe\nSP\tSão Paulo\n");
}

TEST(VornaSqlProcess, PrintsNullsDatesAndNumbers) {
    TempDatabase database;
    const Result result = runSql(
        database.path(),
        {"select :vazio a, :d d, abs(:aliquota - ((:aliquota * nvl(:reducao, 0)) / 100)) valor, "
         ":n n from dual",
         "--bind", "vazio=", "--bind", "d:date=2026-03-01", "--bind", "aliquota:float=0.9",
         "--bind", "reducao:float=60", "--bind", "n:int=7"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "A\tD\tVALOR\tN\n\t2026-03-01 00:00:00\t0.36\t7\n");
}

TEST(VornaSqlProcess, QueryWithoutRowsPrintsTheHeader) {
    TempDatabase database;
    const Result result =
        runSql(database.path(), {"select uf from vorna_mat.estado where uf = 'XX'"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "UF\n");
}

TEST(VornaSqlProcess, UserIsTheGivenOneOrTheDefault) {
    TempDatabase database;
    EXPECT_EQ(runSql(database.path(), {"--user", "ANA", "select user \"USER\" from dual"}).out,
              "USER\nANA\n");
    EXPECT_EQ(runSql(database.path(), {"select user \"USER\" from dual"}).out, "USER\nVORNA\n");
}

TEST(VornaSqlProcess, ChangesAreCommitted) {
    TempDatabase database;
    const Result insert = runSql(
        database.path(),
        {"insert into vorna.vorna_session (name, c_value, n_value) values (:n, :v, 1)", "--bind",
         "n=*BDE*LANGUAGE", "--bind", "v=2"});
    ASSERT_EQ(insert.exitCode, 0) << insert.err;
    EXPECT_EQ(insert.out, "");
    // Seen by another session: the change was committed.
    EXPECT_EQ(database.connection()
                  .queryValue("select c_value from vorna.vorna_session where name = '*BDE*LANGUAGE'")
                  .toText(),
              "2");
}

TEST(VornaSqlProcess, BlocksRunAndCommit) {
    TempDatabase database;
    const Result result = runSql(database.path(), {"BEGIN VORNA.PKG_VORNA.SET_EMPRESA(1); END;"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST(VornaSqlProcess, FailureGivesTheEngineMessageAndStatusOne) {
    TempDatabase database;
    const Result result = runSql(database.path(), {"select nada from vorna_fis.nao_existe"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("VORNA_FIS.NAO_EXISTE"), std::string::npos) << result.err;
}

TEST(VornaSqlProcess, FailedChangeLeavesNothingBehind) {
    TempDatabase database;
    const Result result = runSql(database.path(),
                                 {"insert into vorna_mat.estado (uf, nome) values ('SP', 'Outro')"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("UNIQUE constraint failed"), std::string::npos) << result.err;
    EXPECT_EQ(database.connection().queryValue("select count(*) from vorna_mat.estado").toInt(), 27);
}

TEST(VornaSqlProcess, MissingDatabaseAndBadOptionsFail) {
    const Result missing = runSql("/nonexistent/vorna.db", {"select 1 from dual"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nonexistent/vorna.db"), std::string::npos);

    TempDatabase database;
    const Result badBind = runSql(database.path(), {"--bind", "n:int=abc", "select 1 from dual"});
    EXPECT_EQ(badBind.exitCode, 1);
    EXPECT_NE(badBind.err.find("not a whole number"), std::string::npos) << badBind.err;
}

} // namespace
} // namespace vorna::testing
