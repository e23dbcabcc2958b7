// The own-login settings of the shared connection, kept out of the code in a file readable by
// its owner only:
//   $XDG_CONFIG_HOME/vorna/parametros_ibs_cbs_is.ini   (~/.config/... when XDG_CONFIG_HOME is
//   unset) [Database1] SERVER NAME=<database file> USER NAME=<database user> PASSWORD=<that user's
//   password> ROLE PASSWORD=<password of the role VORNA_USER> DEFAULT COMPANY=<company selected
//   after an own login>
// A missing file is created with these keys empty and permissions 0600. None of these values
// may be logged, shown or put into an error text.
#pragma once

#include <QString>
#include <QStringList>

namespace vorna::session {

struct ConnectionSettings {
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;
    QString defaultCompany;
    // Set when the file holds a password that other users can read: the passwords are then left
    // out, and an own login fails with this text instead.
    QString refusal;
};

QString connectionSettingsPath();

// Reads the file, creating it (0600, keys empty) when missing. An unreadable or malformed file
// gives empty settings: the connection then has no own login, and DBSync needs none. A file
// holding a password that other users may read gives no passwords and a refusal.
ConnectionSettings readConnectionSettings();

// The parameter list the connection carries until DBSync replaces it.
QStringList builtInParameterList(const ConnectionSettings& settings);

} // namespace vorna::session
