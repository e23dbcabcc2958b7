// Files that are their owner's alone: the host database (the company's data and the role's
// password hash), SQLite's side files beside it, and the settings file (the role password).
// One that other users can open is not changed behind its owner's back, only named.
#pragma once

#include <string>
#include <vector>

namespace vorna::host {

// The database file and the side files SQLite keeps beside it while it is open.
std::vector<std::string> databaseFiles(const std::string& databasePath);

// One warning line for each existing file among `paths` that its group or other users can
// read or write, with the command that makes it private; empty when there is none.
std::vector<std::string> openToOthersWarnings(const std::vector<std::string>& paths);

} // namespace vorna::host
