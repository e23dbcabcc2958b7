// The host's settings file: the database user of its session and the password of the role
// VORNA_USER. It lives outside the code and outside the database, readable by its owner only.
#pragma once

#include <string>

namespace vorna::host {

struct HostSettings {
    std::string path;
    std::string user = "VORNA";
    std::string rolePassword;
};

// $VORNA_HOST_CONFIG, else $XDG_CONFIG_HOME/vorna/host.ini, else ~/.config/vorna/host.ini.
std::string settingsPath();
// $XDG_DATA_HOME/vorna/vorna.db, else ~/.local/share/vorna/vorna.db.
std::string defaultDatabasePath();

// Reads the file; creates it first (mode 0600, random role password) when it is missing.
// Throws std::runtime_error when it cannot be read or written, holds an unusable value, or
// other users have any access to it (it holds a password).
HostSettings loadOrCreateSettings(const std::string& path);

} // namespace vorna::host
