// The data module: own-login settings, the after-connect statements, the translation file.
#include "session_fixture.h"

#include "platform/dataset/query.h"
#include "platform/ui/localizer.h"
#include "session/connection_settings.h"
#include "session/helper_routines.h"
#include "support/modal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

namespace vorna::testing {
namespace {

void writeFile(const QString& path, const QByteArray& text) {
    // The parent folders are created first, and any earlier file is truncated.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class OwnLogin : public DataModuleTest {
protected:
    // Written private, as the file is created; `permissions` to make it readable by others.
    void writeSettings(const std::string& rolePassword, const char* company,
                       QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner) {
        // The Database1 section points SERVER NAME at the test database and carries the user name,
        // the user's password and the role password; DEFAULT COMPANY is written only when
        // `company` is given.
        QByteArray text = "[Database1]\nSERVER NAME=" + QByteArray::fromStdString(db.path()) +
                          "\nUSER NAME=ANA\nPASSWORD=segredo-do-usuario\nROLE PASSWORD=" +
                          QByteArray::fromStdString(rolePassword) + "\n";
        if (company)
            text += QByteArray("DEFAULT COMPANY=") + company + "\n";
        writeFile(session::connectionSettingsPath(), text);
        // Permissions are set after writing, so a test can widen them to group or other access.
        ASSERT_TRUE(QFile::setPermissions(session::connectionSettingsPath(), permissions));
    }
    // Opening a query on the closed connection logs in by itself.
    void openAQuery() {
        dataset::Query query;
        query.setDatabaseName("Data_Base");
        query.setSql(QStringLiteral("select 1 from dual"));
        // No explicit login is made: opening the query on Data_Base makes the data module's closed
        // connection log in.
        query.open();
    }
};

TEST_F(OwnLogin, SettingsFileIsCreatedPrivateWithEmptyKeys) {
    const QString path = session::connectionSettingsPath();
    EXPECT_TRUE(path.startsWith(home.path()));
    ASSERT_FALSE(QFileInfo::exists(path));
    // Building the data module creates the missing settings file under the test home, readable by
    // its owner only.
    dataModule = std::make_unique<session::TDataModule_Library>();
    ASSERT_TRUE(QFileInfo::exists(path));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile(path).permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile(path).permissions() & QFileDevice::ReadOwner);
    // The created file leaves SERVER NAME empty, and the connection is set to SHARED AUTOCOMMIT.
    EXPECT_EQ(dataModule->Database1->paramValue("SERVER NAME"), QString());
    EXPECT_EQ(dataModule->Database1->paramValue("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
}

TEST_F(OwnLogin, AfterConnectSetsRoleNlsAndTheDefaultCompany) {
    writeSettings(TempDatabase::rolePassword(), "3");
    dataModule = std::make_unique<session::TDataModule_Library>();
    openAQuery();
    ASSERT_TRUE(dataModule->Database1->connected());
    // Company 3 comes from DEFAULT COMPANY, and the user name from USER NAME.
    EXPECT_EQ(session::CodigoEmpresaAtual().toInt(), 3);
    EXPECT_EQ(session::UsuarioBanco(), "ANA");
}

TEST_F(OwnLogin, MissingOrNonNumericCompanySelectsCompanyOne) {
    // A null pointer leaves the DEFAULT COMPANY line out, and "abc" is no number; both give
    // company 1.
    for (const char* company : {static_cast<const char*>(nullptr), "abc"}) {
        writeSettings(TempDatabase::rolePassword(), company);
        dataModule = std::make_unique<session::TDataModule_Library>();
        openAQuery();
        EXPECT_EQ(session::CodigoEmpresaAtual().toInt(), 1) << (company ? company : "absent");
        // The module is destroyed before the next round, so the next one reads the file written in
        // that round.
        dataModule.reset();
    }
}

TEST_F(OwnLogin, RoleErrorNeverRevealsThePassword) {
    // The wrong password holds a double quote, an apostrophe and a statement fragment.
    const std::string wrong = "Senha\"Errada'; DROP TABLE X";
    writeSettings(wrong, "1");
    dataModule = std::make_unique<session::TDataModule_Library>();
    try {
        openAQuery();
        FAIL() << "the role accepted a wrong password";
    } catch (const std::exception& e) {
        const std::string message = e.what();
        // Neither the wrong password, the user's password nor the real role password may appear in
        // the error text.
        EXPECT_EQ(message.find("Senha"), std::string::npos) << message;
        EXPECT_EQ(message.find("segredo"), std::string::npos) << message;
        EXPECT_EQ(message.find(TempDatabase::rolePassword()), std::string::npos);
    }
    // The table can still be read and holds zero rows, so the fragment in the password ran
    // nothing.
    EXPECT_EQ(value("SELECT COUNT(*) FROM VORNA.VORNA_SESSION").toInt(), 0); // nothing dropped
}

TEST_F(OwnLogin, PasswordsInAFileOthersCanReadAreRefused) {
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Read by others, read by the group and write by others are each tried with both passwords
    // present.
    for (const QFileDevice::Permissions permissions :
         {owner | QFileDevice::ReadOther, owner | QFileDevice::ReadGroup,
          owner | QFileDevice::WriteOther}) {
        SCOPED_TRACE(static_cast<int>(permissions));
        writeSettings(TempDatabase::rolePassword(), "3", permissions);
        const session::ConnectionSettings settings = session::readConnectionSettings();
        // A file that others can reach gives no password and no role password to the reader.
        EXPECT_TRUE(settings.password.isEmpty());
        EXPECT_TRUE(settings.rolePassword.isEmpty());
        dataModule = std::make_unique<session::TDataModule_Library>();
        try {
            openAQuery();
            FAIL() << "logged in with a password others can read";
        } catch (const std::exception& e) {
            const std::string message = e.what();
            // The login fails with a message that points to chmod 600 and names no secret.
            EXPECT_NE(message.find("chmod 600"), std::string::npos) << message;
            EXPECT_EQ(message.find("segredo"), std::string::npos) << message;
            EXPECT_EQ(message.find(TempDatabase::rolePassword()), std::string::npos);
        }
        dataModule.reset();
    }
    // Keys without a password may be readable: nothing secret in them.
    writeFile(session::connectionSettingsPath(), "[Database1]\nSERVER NAME=x.db\n");
    ASSERT_TRUE(
        QFile::setPermissions(session::connectionSettingsPath(), owner | QFileDevice::ReadOther));
    const session::ConnectionSettings plain = session::readConnectionSettings();
    // A file with no password raises no refusal even when others can read it, and its server name
    // is still read.
    EXPECT_TRUE(plain.refusal.isEmpty());
    EXPECT_EQ(plain.serverName, "x.db");
}

class Translation : public DataModuleTest {
protected:
    QString file() const { return home.filePath("traducaodevexpress.ini"); }
};

TEST_F(Translation, NoFileKeepsBuiltInTextsSilently) {
    // The watch waits 300 ms for a dialog; if none appears it finishes without firing.
    auto watch = whenModal([](QWidget* w) { w->close(); }, 300);
    dataModule = std::make_unique<session::TDataModule_Library>();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch->finished(); }, 3000));
    EXPECT_FALSE(watch->fired);
    EXPECT_FALSE(dataModule->cxLocalizer->active());
    // With no translation file the localizer stays inactive and the text comes back unchanged.
    EXPECT_EQ(ui::controlText("Por favor, aguarde..."), "Por favor, aguarde...");
}

TEST_F(Translation, SelectsTheLanguageAtIndexOne) {
    writeFile(file(), "[Portuguese]\nPor favor, aguarde...=Por favor, aguarde...\n"
                      "[Spanish]\nPor favor, aguarde...=Por favor, espere...\n"
                      "[English]\nPor favor, aguarde...=Please wait...\n");
    dataModule = std::make_unique<session::TDataModule_Library>();
    EXPECT_TRUE(dataModule->cxLocalizer->active());
    // Index 1 is the file's second section, Spanish, so the text comes back in Spanish.
    EXPECT_EQ(dataModule->cxLocalizer->languageIndex(), 1);
    EXPECT_EQ(ui::controlText("Por favor, aguarde..."), "Por favor, espere...");
}

TEST_F(Translation, SingleLanguageFileGetsThatLanguage) {
    writeFile(file(), "[English]\nPor favor, aguarde...=Please wait...\n");
    dataModule = std::make_unique<session::TDataModule_Library>();
    // With a single section, index 1 is out of range and the language at index 0 is used.
    EXPECT_EQ(dataModule->cxLocalizer->languageIndex(), 0);
    EXPECT_EQ(ui::controlText("Por favor, aguarde..."), "Please wait...");
}

TEST_F(Translation, UnreadableFileShowsTheDefaultErrorBoxAndStartUpGoesOn) {
    writeFile(file(), "[English]\nthis line has no equals sign\n");
    QString shown;
    auto watch = whenModal([&](QWidget* w) {
        shown = messageBoxText(w);
        clickButton(w, "OK");
    });
    dataModule = std::make_unique<session::TDataModule_Library>();
    EXPECT_TRUE(watch->fired);
    EXPECT_TRUE(shown.contains("2")) << shown.toStdString(); // names the bad line
    // After OK, the module finishes building with the localizer inactive.
    EXPECT_FALSE(dataModule->cxLocalizer->active());
    EXPECT_EQ(dataModule->objectName(), "DataModule_Library");
}

TEST_F(DataModuleTest, ComponentsCarryTheirNames) {
    dataModule = std::make_unique<session::TDataModule_Library>();
    for (const char* name : {"siLangDispatcher_Main", "Database1", "cxLocalizer"})
        EXPECT_NE(dataModule->findChild<QObject*>(name), nullptr) << name;
    EXPECT_EQ(dataModule->Database1->databaseName(), "Data_Base");
    // The dispatcher's active language is 1, and Qt's own "&Yes" translates to "&Sim".
    EXPECT_EQ(dataModule->siLangDispatcher_Main->activeLanguage(), 1);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Sim");
}

} // namespace
} // namespace vorna::testing
