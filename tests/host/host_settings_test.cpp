// The host's settings file: created private with a random role password, read back, refused
// when a value could not be used safely.
#include "app/host_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorna::host {
namespace {

// The "sub" folder does not exist yet, so creating the settings must also create its parent
// folder.
TEST(HostSettingsFile, CreatedOwnerOnlyWithARandomPassword) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("sub/host.ini").toStdString();
    const HostSettings first = loadOrCreateSettings(path);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, which must be exactly owner read and
    // write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(first.user, "VORNA");
    EXPECT_GE(first.rolePassword.size(), 24u);

    EXPECT_EQ(loadOrCreateSettings(path).rolePassword, first.rolePassword); // read, not replaced
    // A fresh file elsewhere gets another password, so the password is generated per file rather
    // than fixed.
    QTemporaryDir otherFolder;
    EXPECT_NE(loadOrCreateSettings(otherFolder.filePath("host.ini").toStdString()).rolePassword,
              first.rolePassword);
}

// Each password is written in quotes into an otherwise valid owner-only file, so the refusal can
// only come from the password itself: empty, or holding a quote, a space or a semicolon.
TEST(HostSettingsFile, RefusesPasswordsThatWouldChangeTheStatement) {
    QTemporaryDir folder;
    for (const char* password : {"", "abc\" OR 1", "abc def", "x;y"}) {
        const QString path = folder.filePath("host.ini");
        // The same path serves every case, so the previous case's file is removed first.
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[database]\nuser=ANA\nrole_password=\"") + password + "\"\n");
        file.close();
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_THROW(loadOrCreateSettings(path.toStdString()), std::runtime_error) << password;
    }
}

TEST(HostSettingsFile, RefusedWhenOtherUsersHaveAccess) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("host.ini").toStdString();
    const std::string password = loadOrCreateSettings(path).rolePassword;
    // Any read or write bit for group or others is refused; the message must hold the exact chmod
    // command for this path and must never hold the password.
    for (const mode_t mode : {0644, 0640, 0604, 0620, 0602}) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        try {
            loadOrCreateSettings(path);
            FAIL() << "mode " << std::oct << mode;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("chmod 600 " + path), std::string::npos) << message;
            EXPECT_EQ(message.find(password), std::string::npos);
        }
    }
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(loadOrCreateSettings(path).rolePassword, password);
    // Owner read-only is accepted as well, and the stored password is read unchanged.
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    EXPECT_EQ(loadOrCreateSettings(path).rolePassword, password);
}

// VORNA_HOST_CONFIG names the settings file directly; without it the file lies under
// XDG_CONFIG_HOME, and the default database under XDG_DATA_HOME.
TEST(HostSettingsFile, LocationsFollowTheEnvironment) {
    qputenv("VORNA_HOST_CONFIG", "/tmp/explicit.ini");
    EXPECT_EQ(settingsPath(), "/tmp/explicit.ini");
    qunsetenv("VORNA_HOST_CONFIG");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(settingsPath(), "/tmp/cfg/vorna/host.ini");
    qputenv("XDG_DATA_HOME", "/tmp/data");
    EXPECT_EQ(defaultDatabasePath(), "/tmp/data/vorna/vorna.db");
}

} // namespace
} // namespace vorna::host
