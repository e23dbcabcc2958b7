// vorna-host --import as a fiscal administrator runs it: the drift on standard output, the
// refusal of a bad file on standard error with nothing written, no database created by it.
#include "platform/engine/connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An empty VORNA_BIN_DIR counts as unset, so the fallback is the folder of this test binary.
QString binFolder() {
    const QString configured = qEnvironmentVariable("VORNA_BIN_DIR");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured;
}

// The path is joined at compile time from the VORNA_IMPORT_FIXTURES literal, then the version
// folder and the file name; fixture("v2", "cnae.json") yields VORNA_IMPORT_FIXTURES +
// "/v2/cnae.json".
QString fixture(const char* version, const char* file) {
    return QStringLiteral(VORNA_IMPORT_FIXTURES "/%1/%2").arg(version, file);
}

// exitCode starts at -1 so the empty HostRun returned on a timeout fails every exit-code
// assertion, whichever code a test expects.
struct HostRun {
    int exitCode = -1;
    QString out, err;
};

class VornaHostImport : public ::testing::Test {
protected:
    // Each run reads its settings from host.ini inside the test's temporary folder, and the
    // offscreen platform lets vorna-host start without a display.
    HostRun run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VORNA_HOST_CONFIG", folder.filePath("host.ini"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(binFolder() + "/vorna-host", arguments);
        // After two minutes the program is killed and the default HostRun, with exit code -1 and
        // no output, is returned.
        if (!process.waitForFinished(120000)) {
            process.kill();
            return {};
        }
        // Standard output and standard error are kept apart because the tests expect the drift on
        // one and the refusals on the other.
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // Takes a text snapshot of the CNAE table, one "code|description|end" line per row in ID_CNAE
    // order. Two equal snapshots show that nothing was written. The connection is read-only, so
    // taking a snapshot never changes the database.
    std::string cnaeRows() {
        auto connection = vorna::engine::Connection::openReadOnly(database.toStdString());
        std::string rows;
        auto query = connection->prepare(
            "SELECT CODIGO_CNAE, DESCRICAO, FIM_VIGENCIA FROM VORNA_VEN.CNAE ORDER BY ID_CNAE");
        while (query.step())
            rows += query.column(0).toText() + "|" + query.column(1).toText() + "|" +
                    query.column(2).toText() + "\n";
        return rows;
    }
    // folder must be declared before database: members are initialised in declaration order, so
    // filePath needs the temporary folder to exist already.
    QTemporaryDir folder;
    QString database = folder.filePath("host.db");
};

TEST_F(VornaHostImport, DryRunThenRealRunOfTheCnaeTable) {
    // --import never creates a database (see the last test), so --init must make one first.
    ASSERT_EQ(run({"--db", database, "--init"}).exitCode, 0);
    const std::string created = cnaeRows();

    const HostRun dry =
        run({"--db", database, "--import", fixture("v2", "cnae.json"), "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    // The shipped table holds 1,332 subclasses, the fixture three: every other one would end.
    EXPECT_TRUE(dry.out.contains("CNAE (arquivo " + fixture("v2", "cnae.json") +
                                 "): 0 incluídos, 1 alterado, 1329 encerrados\n"))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("  Atenção: a nova tabela encerra 1329 dos 1332 códigos de CNAE "
                                 "guardados; confira se o arquivo está completo.\n"))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("Simulação (--dry-run): nada foi gravado"))
        << dry.out.toStdString();
    // The dry run printed its drift but left every row as it was.
    EXPECT_EQ(cnaeRows(), created);

    const HostRun real = run({"--db", database, "--import", fixture("v2", "cnae.json")});
    ASSERT_EQ(real.exitCode, 0) << real.err.toStdString();
    EXPECT_TRUE(real.out.contains("Importação gravada: ")) << real.out.toStdString();
    EXPECT_TRUE(real.out.contains("Importação gravada: 0 incluídos, 1 alterado, 1329 encerrados."))
        << real.out.toStdString();
    // The real run wrote the drift, so at least the one changed row differs.
    EXPECT_NE(cnaeRows(), created);
}

TEST_F(VornaHostImport, BadFileIsRefusedInPortugueseAndNothingIsWritten) {
    ASSERT_EQ(run({"--db", database, "--init"}).exitCode, 0);
    const std::string before = cnaeRows();
    const QString bad = folder.filePath("cnae_cortado.json");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The JSON is cut off in the middle of its second object, so it cannot be parsed.
    file.write(R"([{"id":"0111301","f":"0111-3/01","d":"CULTIVO DE ARROZ"},{"id":"01)");
    file.close();
    // The valid fixture comes first and the cut file second: the whole import is refused, so not
    // even the valid file's rows are written.
    const HostRun refused = run({"--db", database, "--import", fixture("v2", "cnae.json"), bad});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("Arquivo " + bad + ": JSON inválido"))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    EXPECT_EQ(cnaeRows(), before);
}

TEST_F(VornaHostImport, ForeignFileIsNotTakenForTheDatabase) {
    // A text file, not a database, is placed where the database should be.
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("não é um banco de dados\n");
    file.close();
    const HostRun refused = run({"--db", database, "--import", fixture("v2", "cnae.json")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(database + " não é um banco de dados do host."))
        << refused.err.toStdString();
}

TEST_F(VornaHostImport, ImportNeverCreatesTheDatabase) {
    // No --init ran first, so the database file does not exist before this run.
    const HostRun refused = run({"--db", database, "--import", fixture("v2", "cnae.json")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("não existe; crie-o com vorna-host --init"))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(database));
}

} // namespace
