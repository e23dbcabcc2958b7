// vorna-host on a database server: --init creating the host database there once, the password
// kept off the command line, the screen opened on the server.
#include "support/server_host_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorna::testing {
namespace {

struct Result {
    int exitCode;
    QString out;
    QString err;
};

class VornaHostOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        name = ServerHostDatabase::createEmptyDatabase();
        uri = QString::fromStdString(ServerHostDatabase::uriOf(name));
    }
    void TearDown() override { ServerHostDatabase::dropDatabase(name); }

    Result run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VORNA_HOST_CONFIG", folder.filePath("host.ini"));
        environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        environment.insert("XDG_DATA_HOME", folder.filePath("data"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("PGPASSWORD");
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationDirPath() + "/vorna-host", arguments);
        if (!process.waitForFinished(180000)) {
            process.kill();
            return {-1, {}, "vorna-host did not finish"};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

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
    EXPECT_EQ(rules(), 4); // the example rules

    const Result second = run({"--init", "--db", uri});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, "O banco de dados do host já está criado no servidor; nada foi "
                          "alterado.\n");
    EXPECT_FALSE(second.err.contains("criando")) << second.err.toStdString();
    EXPECT_EQ(rules(), 4);
}

TEST_F(VornaHostOnServer, PasswordInTheUriIsRefusedAndNeverRepeated) {
    // postgresql://vorna@/db?... with a password added to the user.
    QString withPassword = uri;
    withPassword.replace("postgresql://vorna@", "postgresql://vorna:Segredo42xyz@");
    ASSERT_NE(withPassword, uri);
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
    EXPECT_THROW(connection->queryValue("select count(*) from vorna_fis.parametros_ibs"),
                 engine::Error);
}

TEST_F(VornaHostOnServer, ImportOnAServerIsRefusedWithAReason) {
    const Result result = run({"--db", uri, "--import", folder.filePath("x.json")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("servidor")) << result.err.toStdString();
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
    EXPECT_EQ(connection
                  ->queryValue("select count(*) from vorna.vorna_session "
                               "where name like '*BDE*%'")
                  .toInt(),
              0);
}

} // namespace
} // namespace vorna::testing
