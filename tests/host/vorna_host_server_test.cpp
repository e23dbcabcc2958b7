// vorna-host on a database server: --init creating the host database there once, the password
// kept off the command line, the screen opened on the server.
#include "db/host_database.h"
#include "support/server_database.h"
#include "support/server_host_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vorna::testing {
namespace {

// Unlike the file tests, these also check standard output, where --init reports what it did.
struct Result {
    int exitCode;
    QString out;
    QString err;
};

class VornaHostOnServer : public ::testing::Test {
protected:
    // Each test gets its own empty database on the server; a failed ASSERT here ends the test
    // before its body runs.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        name = ServerHostDatabase::createEmptyDatabase();
        uri = QString::fromStdString(ServerHostDatabase::uriOf(name));
    }
    // TearDown also runs after a failed test, so every test's database is dropped.
    void TearDown() override { ServerHostDatabase::dropDatabase(name); }

    // `pgOptions`: the server options of its sessions (PGOPTIONS).
    void start(QProcess& process, const QStringList& arguments, const QString& pgOptions = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // PGOPTIONS is set only when given; otherwise the program inherits whatever the test's own
        // environment holds.
        if (!pgOptions.isEmpty())
            environment.insert("PGOPTIONS", pgOptions);
        environment.insert("VORNA_HOST_CONFIG", folder.filePath("host.ini"));
        // Settings, configuration and data all point into the temporary folder, so no run reads or
        // writes the user's own files.
        environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        environment.insert("XDG_DATA_HOME", folder.filePath("data"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Without PGPASSWORD, no password from the test's environment reaches the program; the
        // password tests rely on this.
        environment.remove("PGPASSWORD");
        process.setProcessEnvironment(environment);
        // start does not wait, and finish is a separate step, so two programs can run at the same
        // time against one server.
        process.start(QCoreApplication::applicationDirPath() + "/vorna-host", arguments);
    }
    static Result finish(QProcess& process) {
        // Three minutes, longer than in the file tests, because the server runs create and import
        // over the network.
        if (!process.waitForFinished(180000)) {
            process.kill();
            return {-1, {}, "vorna-host did not finish"};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    Result run(const QStringList& arguments) {
        QProcess process;
        start(process, arguments);
        return finish(process);
    }

    // A fresh connection counts the rows of vorna_fis.parametros_ibs. The query throws
    // engine::Error when the table does not exist, which the password test relies on.
    std::int64_t rules() {
        auto connection = engine::Connection::openServer(uri.toStdString());
        return connection->queryValue("select count(*) from vorna_fis.parametros_ibs").toInt();
    }

    QTemporaryDir folder;
    std::string name;
    QString uri;
};

TEST_F(VornaHostOnServer, InitCreatesOnceThenSaysNothingChanged) {
    const Result first = run({"--init", "--db", uri});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith("Banco de dados do host criado no servidor"))
        << first.out.toStdString();
    // The four example rules that --init inserts.
    EXPECT_EQ(rules(), 4); // the example rules

    const Result second = run({"--init", "--db", uri});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, "O banco de dados do host já está criado no servidor; nada foi "
                          "alterado.\n");
    // The second run finds the database already created and prints no progress line about creating
    // it.
    EXPECT_FALSE(second.err.contains("criando")) << second.err.toStdString();
    EXPECT_EQ(rules(), 4);
}

// Two machines run --init on one server at once: the host database is created once, the other
// run waits for it and says that nothing changed; neither says anything but Portuguese.
TEST_F(VornaHostOnServer, TwoInitsAtOnceCreateOnceAndSpeakPortuguese) {
    // Both machines hold the same settings (the role's password), written before they start.
    QFile settings(folder.filePath("host.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // Owner-only permissions are set before the role password is written, so the file never holds
    // the secret while others can read it.
    settings.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    settings.write("[database]\nuser=VORNA\nrole_password=Papel_de_teste_42\n");
    settings.close();
    QProcess first;
    QProcess second;
    start(first, {"--init", "--db", uri});
    // Both programs are started before either one is awaited, so their two --init runs overlap on
    // the server.
    start(second, {"--init", "--db", uri});
    const Result results[] = {finish(first), finish(second)};
    QStringList outputs;
    for (const Result& result : results) {
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        outputs << result.out;
        // Each line a program writes to standard error must be the one progress line. A run that
        // only waited may print nothing at all.
        for (const QString& line : result.err.split('\n', Qt::SkipEmptyParts))
            EXPECT_EQ(line, "vorna-host: criando o banco de dados do host no servidor ...");
    }
    // Which run created the database is not known, so the outputs are sorted: "Banco..." sorts
    // before "O banco..." because 'B' < 'O'.
    outputs.sort();
    EXPECT_EQ(outputs, (QStringList{"Banco de dados do host criado no servidor.\n",
                                    "O banco de dados do host já está criado no servidor; nada "
                                    "foi alterado.\n"}));
    // Still four rules: the example rules were inserted once, not twice.
    EXPECT_EQ(rules(), 4);
}

TEST_F(VornaHostOnServer, PasswordInTheUriIsRefusedAndNeverRepeated) {
    // postgresql://vorna@/db?... with a password added to the user.
    QString withPassword = uri;
    withPassword.replace("postgresql://vorna@", "postgresql://vorna:Segredo42xyz@");
    ASSERT_NE(withPassword, uri);
    // Three cases: a password in the user part with --init, the same with a normal start, and a
    // password=... query parameter.
    for (const QStringList& arguments :
         {QStringList{"--init", "--db", withPassword}, QStringList{"--db", withPassword},
          QStringList{"--db", uri + "&password=Segredo42xyz", "--init"}}) {
        const Result result = run(arguments);
        EXPECT_EQ(result.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains("~/.pgpass")) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("PGPASSWORD")) << result.err.toStdString();
        EXPECT_FALSE((result.out + result.err).contains("Segredo42xyz"));
    }
    // Nothing was created.
    auto connection = engine::Connection::openServer(uri.toStdString());
    // Not even the rules table exists, so the count query throws.
    EXPECT_THROW(connection->queryValue("select count(*) from vorna_fis.parametros_ibs"),
                 engine::Error);
}

// --import on a server: the same import as on a file, a dry run first, then written in the
// host's session on the server.
TEST_F(VornaHostOnServer, ImportMergesAnOfficialTableIntoTheServer) {
    const QString cnae = QStringLiteral(VORNA_IMPORT_FIXTURES "/v2/cnae.json");
    // An import before --init is refused with this exact message, ending in a newline.
    const Result before = run({"--db", uri, "--import", cnae});
    EXPECT_EQ(before.exitCode, 1);
    EXPECT_EQ(before.err, "vorna-host: o banco de dados do servidor não é um banco de dados do "
                          "host; crie-o com vorna-host --init antes de importar tabelas.\n");
    ASSERT_EQ(run({"--init", "--db", uri}).exitCode, 0);
    auto connection = engine::Connection::openServer(uri.toStdString());
    // Only the ended rows are counted, because the import ends rows rather than deleting them.
    const char* ended = "select count(*) from vorna_ven.cnae where fim_vigencia is not null";
    const std::int64_t endedBefore = connection->queryValue(ended).toInt();

    const Result dry = run({"--db", uri, "--import", cnae, "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("CNAE (arquivo " + cnae +
                                 "): 0 incluídos, 1 alterado, 1329 "
                                 "encerrados\n"))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("Simulação (--dry-run): nada foi gravado"))
        << dry.out.toStdString();
    EXPECT_EQ(connection->queryValue(ended).toInt(), endedBefore);

    const Result real = run({"--db", uri, "--import", cnae});
    ASSERT_EQ(real.exitCode, 0) << real.err.toStdString();
    EXPECT_TRUE(real.out.contains("Importação gravada: 0 incluídos, 1 alterado, 1329 encerrados."))
        << real.out.toStdString();
    // The real import ends exactly the 1329 codes the fixture leaves out.
    EXPECT_EQ(connection->queryValue(ended).toInt(), endedBefore + 1329);
}

// The server goes away while the answer to COMMIT of --init or --import is awaited (held on a
// standby that never comes). Where the server can be reached again, the program looks and says
// whether the work was written; where it cannot, the outcome is unknown and has its own status.
TEST_F(VornaHostOnServer, ACommitWhoseAnswerNeverCameIsLookedForOrReportedAsUnknown) {
    HeldCommitServer server;
    const QString held = QString::fromStdString(server.createDatabase());
    // Starts the program with the server options that hold its COMMIT and waits for the session
    // whose commit is held. It then runs cut on that session's process id. If no commit was held
    // (pid 0), cut is skipped and the program is left to finish on its own.
    auto runHeld = [&](const QStringList& arguments, const std::function<void(int)>& cut) {
        QProcess process;
        start(process, arguments, HeldCommitServer::kHoldCommits);
        const int pid = server.waitForHeldCommit();
        EXPECT_NE(pid, 0) << "the commit was not held";
        if (pid)
            cut(pid);
        return finish(process);
    };
    auto endSession = [&](int pid) { server.endSession(pid); };

    // The session is ended while the commit is held. The program reconnects, finds the host
    // database, and reports on standard output that the creation was written, with exit code 0.
    const Result init = runHeld({"--init", "--db", held}, endSession);
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_EQ(init.out, "A conexão caiu durante a confirmação; conectado de novo, o servidor tem o "
                        "banco de dados do host: a criação foi gravada.\n");
    auto connection = engine::Connection::openServer(held.toStdString());
    EXPECT_TRUE(hostdb::isCreated(*connection));

    const QString cnae = QStringLiteral(VORNA_IMPORT_FIXTURES "/v2/cnae.json");
    const char* ended = "select count(*) from vorna_ven.cnae where fim_vigencia is not null";
    const std::int64_t endedBefore = connection->queryValue(ended).toInt();
    const Result import = runHeld({"--db", held, "--import", cnae}, endSession);
    EXPECT_EQ(import.exitCode, 0) << import.err.toStdString();
    // For an import, the same finding goes to standard error, and the count below confirms that
    // the 1329 ends were written.
    EXPECT_EQ(import.err, "vorna-host: a conexão caiu durante a confirmação; conectado de novo, o "
                          "banco de dados já tem o que a importação traz: ela foi gravada.\n");
    EXPECT_EQ(connection->queryValue(ended).toInt(), endedBefore + 1329);
    // The test's own connection is closed before the server is stopped.
    connection.reset();

    // The server stopped: nobody can look.
    const QString other = QString::fromStdString(server.createDatabase());
    // Here the whole server is stopped, so the program cannot reconnect. It must report the
    // outcome as unknown with exit code 3, not 0 or 1.
    const Result stopped = runHeld({"--init", "--db", other}, [&](int) { server.stop(); });
    EXPECT_EQ(stopped.exitCode, 3) << stopped.err.toStdString();
    EXPECT_TRUE(stopped.err.contains("vorna-host: a conexão caiu durante a confirmação; verifique "
                                     "se a alteração foi gravada antes de repeti-la\n(detalhe "
                                     "técnico: "))
        << stopped.err.toStdString();
}

TEST_F(VornaHostOnServer, ScreenOpensOnTheServer) {
    const QString png = folder.filePath("tela.png");
    const Result result = run({"--db", uri, "--screenshot", png});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 300);
    // The module worked on the host's session: it read and deleted the hand-over rows.
    auto connection = engine::Connection::openServer(uri.toStdString());
    // Zero rows whose name matches '*BDE*%' remain in vorna.vorna_session: the module read those
    // rows and deleted them.
    EXPECT_EQ(connection
                  ->queryValue("select count(*) from vorna.vorna_session "
                               "where name like '*BDE*%'")
                  .toInt(),
              0);
}

} // namespace
} // namespace vorna::testing
