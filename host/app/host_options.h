// Command line of vorna-host. Qt's own arguments (-platform vnc, -style ...) are left for
// QApplication and skipped here.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorna::host {

struct HostOptions {
    std::optional<std::string> database;   // --db FILE; default: defaultDatabasePath()
    bool initOnly = false;                 // --init
    std::optional<std::string> user;       // --user NAME; default: the settings file's user
    int language = 1;                      // --language N, handed over as LANGUAGE
    bool modal = false;                    // --modal | --non-modal (default)
    std::optional<std::string> screenshot; // --screenshot FILE
    std::optional<std::string> module;     // --module FILE; default: beside the executable
    bool help = false;
    bool version = false;                  // --version
    std::optional<std::string> qtPlatform; // the value of Qt's -platform, if given
    std::vector<std::string> importFiles;  // --import FILE...: official tables to merge in
    bool dryRun = false;                   // --dry-run: report the import's drift only
};

// Throws std::invalid_argument with a message for the user.
HostOptions parseHostOptions(const std::vector<std::string>& arguments);

const char* hostUsage();

// Exit status when the commit was sent and its answer never came and the program could not
// look whether it was written (the server was not reachable again).
inline constexpr int kOutcomeUnknownStatus = 3;

} // namespace vorna::host
