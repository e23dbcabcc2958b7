/*
 * Reads the module's own database login from an INI file in the user's configuration directory,
 * creating a blank template when the file does not exist. Only the Database1 section is read. Its
 * passwords are dropped, with a message in refusal, when group or others hold any permission on a
 * file that contains them. builtInParameterList turns the result into a fixed list of NAME=value
 * connection parameters.
 */
#include "session/connection_settings.h"

#include "session/ini_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorna::session {

namespace {

const char* const kTemplate =
    "; Own login of the module's connection \"Data_Base\": used only when the module opens the\n"
    "; database by itself, before the host hands over its session. Keep this file private.\n"
    "[Database1]\n"
    "SERVER NAME=\n"
    "USER NAME=\n"
    "PASSWORD=\n"
    "ROLE PASSWORD=\n"
    "DEFAULT COMPANY=\n";

void createTemplate(const QString& path) {
    // Parent directories are created first, since opening a file in a missing directory fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Created with owner-only permissions from the start, never widened afterwards.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        file.write(kTemplate);
}

} // namespace

QString connectionSettingsPath() {
    // XDG_CONFIG_HOME wins when set; e.g. /x gives /x/vorna/parametros_ibs_cbs_is.ini. Otherwise
    // Qt's generic config location is used.
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/vorna/parametros_ibs_cbs_is.ini");
}

ConnectionSettings readConnectionSettings() {
    const QString path = connectionSettingsPath();
    // Reading continues after creating the template, so a first run yields empty fields and no
    // refusal.
    if (!QFileInfo::exists(path))
        createTemplate(path);
    ConnectionSettings settings;
    QFile file(path);
    // A file that cannot be opened gives default, empty settings with no refusal message.
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    std::vector<IniSection> sections;
    try {
        sections = parseIni(QString::fromUtf8(file.readAll()));
    } catch (const std::exception&) {
        return settings; // the message would name nothing secret, but there is nobody to tell
    }
    // Only the first Database1 section is used; other sections and later duplicates are skipped.
    for (const auto& section : sections) {
        if (section.name != QLatin1String("Database1"))
            continue;
        settings.serverName = section.value(QStringLiteral("SERVER NAME"));
        settings.userName = section.value(QStringLiteral("USER NAME"));
        settings.password = section.value(QStringLiteral("PASSWORD"));
        settings.rolePassword = section.value(QStringLiteral("ROLE PASSWORD"));
        settings.defaultCompany = section.value(QStringLiteral("DEFAULT COMPANY"));
        break;
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const bool holdsPassword = !settings.password.isEmpty() || !settings.rolePassword.isEmpty();
    // The check applies only when a password or role password is set, so the blank template passes
    // whatever its permissions are. Any one of the six group or other bits is enough to refuse.
    if (holdsPassword && (file.permissions() & others)) {
        // As ssh does with a private key: a password others can read is not used.
        settings.password.clear();
        settings.rolePassword.clear();
        settings.refusal =
            QStringLiteral("O arquivo de configuração %1 contém senhas e pode ser lido por outros "
                           "usuários. Restrinja o acesso a ele (chmod 600 %1) e entre novamente.")
                .arg(path);
    }
    return settings;
}

// Values are joined as read, so an empty field gives, for example, USER NAME= with nothing after
// it.
QStringList builtInParameterList(const ConnectionSettings& s) {
    return {
        QStringLiteral("SERVER NAME=") + s.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + s.userName,
        QStringLiteral("PASSWORD=") + s.password,
        QStringLiteral("DEFAULT COMPANY=") + s.defaultCompany,
    };
}

} // namespace vorna::session
