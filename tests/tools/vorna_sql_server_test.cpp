// vorna-sql on a database server named by a postgresql:// URI.
#include "support/server_database.h"

#include "platform/engine/catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace vorna::testing {
namespace {

struct Result {
    int exitCode;
    std::string out;
    std::string err;
};

// `pgOptions`: the server options of its session (PGOPTIONS).
void startSql(QProcess& process, const std::string& database, const QStringList& arguments,
              const QString& pgOptions = {}) {
    const QString configured = qEnvironmentVariable("VORNA_BIN_DIR");
    const QString bin = configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured;
    if (!pgOptions.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PGOPTIONS", pgOptions);
        process.setProcessEnvironment(environment);
    }
    process.start(bin + "/vorna-sql",
                  QStringList{"--db", QString::fromStdString(database)} + arguments);
    process.closeWriteChannel();
}

Result finish(QProcess& process) {
    if (!process.waitForFinished(30000))
        return {-1, "", "vorna-sql did not finish: " + process.errorString().toStdString()};
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

Result runSql(const std::string& database, const QStringList& arguments) {
    QProcess process;
    startSql(process, database, arguments);
    return finish(process);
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

// The server goes away while COMMIT's answer is awaited (held on a standby that never comes):
// the insert may be written, so the status says "unknown", never "failed".
TEST(VornaSqlServer, ACommitWhoseAnswerNeverCameIsReportedAsOfUnknownOutcome) {
    HeldCommitServer server;
    const std::string uri = server.createDatabase();
    {
        auto setUp = engine::Connection::openServer(uri);
        engine::catalog::install(*setUp);
        setUp->execute("CREATE TABLE VORNA_MAT.ESTADO (UF VARCHAR2(2))");
    }
    const std::string message = "vorna-sql: a conexão caiu durante a confirmação; verifique se a "
                                "alteração foi gravada antes de repeti-la\n(detalhe técnico: ";
    // The session ended by an administrator: the server had committed.
    QProcess ended;
    startSql(ended, uri, {"insert into vorna_mat.estado values ('SP')"},
             HeldCommitServer::kHoldCommits);
    const int pid = server.waitForHeldCommit();
    ASSERT_NE(pid, 0) << "the commit was not held";
    server.endSession(pid);
    const Result afterEnd = finish(ended);
    EXPECT_EQ(afterEnd.exitCode, 3) << afterEnd.err;
    EXPECT_TRUE(afterEnd.err.starts_with(message)) << afterEnd.err;
    {
        auto look = engine::Connection::openServer(uri);
        EXPECT_EQ(look->queryValue("select count(*) from vorna_mat.estado").toInt(), 1);
    }
    // The server stopped while the commit waits.
    QProcess stopped;
    startSql(stopped, uri, {"insert into vorna_mat.estado values ('RJ')"},
             HeldCommitServer::kHoldCommits);
    ASSERT_NE(server.waitForHeldCommit(), 0) << "the commit was not held";
    server.stop();
    const Result afterStop = finish(stopped);
    EXPECT_EQ(afterStop.exitCode, 3) << afterStop.err;
    EXPECT_TRUE(afterStop.err.starts_with(message)) << afterStop.err;
}

// A statement whose client is killed is stopped by the server soon after (it checks the
// client's connection every second), not run on to its end: 600 s here.
TEST(VornaSqlServer, TheServerStopsAStatementWhoseClientIsGone) {
    ServerDatabase db;
    const std::string find =
        "select count(*) from pg_stat_activity where upper(query) like '%PG_SLEEP(600)%' and "
        "state = 'active' and pid <> pg_backend_pid()";
    QProcess client;
    startSql(client, db.uri(), {"select pg_sleep(600) from dual"});
    QElapsedTimer waited;
    waited.start();
    while (db.connection().queryValue(find).toInt() == 0 && waited.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_EQ(db.connection().queryValue(find).toInt(), 1) << "the statement never ran";
    client.kill();
    client.waitForFinished();
    QElapsedTimer gone;
    gone.start();
    while (db.connection().queryValue(find).toInt() > 0 && gone.elapsed() < 30000)
        QThread::msleep(50);
    EXPECT_EQ(db.connection().queryValue(find).toInt(), 0)
        << "still running " << gone.elapsed() << " ms after its client was killed";
    std::cout << "[ figure ] the server stopped the statement " << gone.elapsed()
              << " ms after its client was killed\n";
}

// Connection and server errors in the host table's Portuguese, the server's own text kept as the
// technical detail.
TEST(VornaSqlServer, ConnectionErrorsAreToldInPortugueseWithTheServersText) {
    ServerDatabase db;
    const struct {
        std::string name;
        std::function<Result()> run;
        std::string shown;
        std::string detail;
    } cases[] = {
        {"no server at that place",
         [] {
             return runSql("postgresql://vorna@/vorna?host=/nonexistent/vorna-socket",
                           {"select 1 from dual"});
         },
         "vorna-sql: Não foi possível conectar ao servidor de banco de dados.",
         "connection to server on socket"},
        {"no such database",
         [] {
             std::string uri = ServerDatabase::serverUri();
             uri.replace(uri.find("@/postgres?"), 11, "@/vorna_nao_existe?");
             return runSql(uri, {"select 1 from dual"});
         },
         "vorna-sql: Não foi possível conectar ao servidor de banco de dados.",
         "database \"vorna_nao_existe\" does not exist"},
        {"session ended by an administrator",
         [&db] {
             QProcess process;
             startSql(process, db.uri(), {"select pg_sleep(600) from dual"});
             const std::string find = "select max(pid) from pg_stat_activity where upper(query) "
                                      "like '%PG_SLEEP(600)%' and pid <> pg_backend_pid()";
             for (int i = 0; i < 1200 && db.connection().queryValue(find).isNull(); ++i)
                 QThread::msleep(50);
             db.connection().queryValue("select pg_terminate_backend(" +
                                        db.connection().queryValue(find).toText() + ") from dual");
             return finish(process);
         },
         "vorna-sql: O servidor de banco de dados encerrou a conexão",
         "terminating connection due to administrator command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = c.run();
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.starts_with(c.shown)) << result.err;
        EXPECT_NE(result.err.find("\n(detalhe técnico: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.detail), std::string::npos) << result.err;
    }
}

} // namespace
} // namespace vorna::testing
