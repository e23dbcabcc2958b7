// vorna-host as users start it: its options, the database it creates, its messages.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The folder of the built programs: $VORNA_BIN_DIR, else the folder of this test binary
// (every binary of the build lands in the same bin folder).
QString binFolder() {
    const QString configured = qEnvironmentVariable("VORNA_BIN_DIR");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured;
}

struct Result {
    int exitCode;
    QString err;
};

class VornaHostProcess : public ::testing::Test {
protected:
    Result run(const QStringList& arguments, const QString& platform = "offscreen") {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VORNA_HOST_CONFIG", folder.filePath("host.ini"));
        environment.insert("XDG_DATA_HOME", folder.filePath("data"));
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        if (platform.isEmpty())
            environment.remove("QT_QPA_PLATFORM");
        else
            environment.insert("QT_QPA_PLATFORM", platform);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.path()); // where a relative --db would be created
        process.start(binFolder() + "/vorna-host", arguments);
        if (!process.waitForFinished(120000)) {
            process.kill();
            return {-1, "vorna-host did not finish"};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }
    QString modulePath() const { return binFolder() + "/libparametros_ibs_cbs_is.so"; }
    QTemporaryDir folder;
};

TEST_F(VornaHostProcess, InitCreatesTheDefaultDatabaseAndPrivateSettings) {
    const Result result = run({"--init"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder.filePath("data/vorna/vorna.db")));
    EXPECT_EQ(QFile::permissions(folder.filePath("host.ini")) & 0x0077, 0); // nothing for others
    EXPECT_EQ(run({"--init"}).exitCode, 0); // an existing database is kept
}

// A libpq key=value string where a file or a URI belongs: refused before anything is created
// under its name, and none of its values (a password) repeated.
TEST_F(VornaHostProcess, ConnectionStringIsRefusedNeverCreatedNorRepeated) {
    const struct {
        const char* value;
        QStringList keysNamed; // none when libpq cannot read it either
    } cases[] = {
        {"host=db.example dbname=vorna user=ana password=Segredo-123",
         {"host", "dbname", "user", "password"}},
        {"  password = 'Segredo 123' dbname=vorna", {"dbname", "password"}},
        {"hots=db.example password=Segredo-123", {}}, // a misspelt key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Result result = run({"--init", "--db", c.value});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains("cadeia de conexão")) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("postgresql://")) << result.err.toStdString();
        for (const QString& key : c.keysNamed)
            EXPECT_TRUE(result.err.contains(key)) << result.err.toStdString();
        for (const char* secret : {"Segredo", "ana", "db.example"})
            EXPECT_FALSE(result.err.contains(secret)) << result.err.toStdString();
        // Nothing under that name, nor any other new file beside the settings.
        const QStringList made = QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        EXPECT_TRUE(made.isEmpty() || made == QStringList{"host.ini"})
            << made.join(' ').toStdString();
        EXPECT_FALSE(QDir(folder.path()).exists("data/vorna"));
    }
}

TEST_F(VornaHostProcess, NewDatabaseIsOwnerOnlyAndOneOpenToOthersIsNamed) {
    const QString database = folder.filePath("v.db");
    const Result created = run({"--db", database, "--init"});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(database.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(created.err.contains("aviso")) << created.err.toStdString();

    // The database is named, not refused (the settings file, holding the password, is).
    ASSERT_EQ(::chmod(database.toLocal8Bit().constData(), 0644), 0);
    const Result exposed = run({"--db", database, "--init"});
    EXPECT_EQ(exposed.exitCode, 0) << exposed.err.toStdString();
    EXPECT_TRUE(exposed.err.contains("outros usuários podem abrir " + database + " (modo 0644)"))
        << exposed.err.toStdString();
    EXPECT_TRUE(exposed.err.contains("chmod 600 '" + database + "'")) << exposed.err.toStdString();
}

TEST_F(VornaHostProcess, InitRefusesWhatIsNotAWholeHostDatabase) {
    const QString empty = folder.filePath("vazio.db");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString garbage = folder.filePath("lixo.db");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    const QString directory = folder.filePath("pasta.db");
    ASSERT_TRUE(QDir().mkpath(directory));
    // What a creation cut short by an older version left: the engine's catalog, nothing else.
    const QString halfCreated = folder.filePath("metade.db");
    {
        auto connection = vorna::engine::Connection::open(halfCreated.toStdString());
        vorna::engine::catalog::install(*connection);
    }
    for (const QString& path : {empty, garbage, directory, halfCreated}) {
        SCOPED_TRACE(path.toStdString());
        const qint64 size = QFileInfo(path).size();
        const Result result = run({"--init", "--db", path});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains(path)) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("vorna-host --init")) << result.err.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), size); // left as it was
        // Nor does a normal start take it.
        EXPECT_EQ(run({"--db", path}).exitCode, 1);
    }
    // A whole database is still fine, also when it was created by an earlier --init.
    const QString whole = folder.filePath("inteiro.db");
    ASSERT_EQ(run({"--init", "--db", whole}).exitCode, 0);
    EXPECT_EQ(run({"--init", "--db", whole}).exitCode, 0);
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.creating-*"}).isEmpty());
}

TEST_F(VornaHostProcess, BadOptionIsExplained) {
    const Result result = run({"--idioma", "2"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains("opção desconhecida")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("Uso: vorna-host"));
}

TEST_F(VornaHostProcess, UnreadableDatabaseIsExplained) {
    QFile junk(folder.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database, only text that fills the first page. ");
    junk.close();
    const Result result = run({"--db", junk.fileName()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("vorna-host: ")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("junk.db"));
}

TEST_F(VornaHostProcess, MissingModuleIsExplained) {
    const Result result =
        run({"--db", folder.filePath("v.db"), "--module", folder.filePath("nao-existe.so")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Biblioteca do módulo não encontrada"))
        << result.err.toStdString();
}

TEST_F(VornaHostProcess, NoDisplayIsExplainedBeforeQtAborts) {
    const Result result = run({"--db", folder.filePath("v.db")}, "");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Sem monitor")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("scripts/run.sh"));
}

TEST_F(VornaHostProcess, ScreenshotOfTheParameterScreen) {
    // The test program depends on the module (tests/host/CMakeLists.txt): a missing library is
    // a broken build, not a case to pass over.
    ASSERT_TRUE(QFile::exists(modulePath())) << modulePath().toStdString() << " is not built";
    const QString png = folder.filePath("tela.png");
    const Result result = run({"--db", folder.filePath("v.db"), "--screenshot", png}, "");
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 300);
    EXPECT_GT(image.height(), 200);
}

} // namespace
