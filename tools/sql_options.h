// Command line of vorna-sql:
//   --db FILE [--user NAME] [--bind NAME[:TYPE]=VALUE]... (STATEMENT | --file FILE | -)
#pragma once

#include "platform/engine/value.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorna::tools {

// Exit status when the commit was sent and its answer never came (the connection dropped): the
// change may or may not be in the database.
inline constexpr int kOutcomeUnknownStatus = 3;

// The database user that USER returns when --user is not given.
inline constexpr const char* kDefaultUser = "VORNA";

struct SqlOptions {
    std::string database;
    std::string user = kDefaultUser;
    std::vector<std::pair<std::string, engine::Value>> binds;
    std::string statement;
    // Where the statement is read from instead ("-": standard input); for statements longer
    // than a command line can hold.
    std::optional<std::string> statementFile;
    bool help = false;
    bool version = false; // --version
};

// Parses the arguments after the program name; throws std::invalid_argument with a message
// for the user when they are wrong.
SqlOptions parseSqlOptions(const std::vector<std::string>& arguments);

// "NAME[:TYPE]=VALUE" -> the bind's name (without a leading colon) and typed value; an empty
// VALUE is a NULL of that type.
std::pair<std::string, engine::Value> parseBind(const std::string& text);

// The statement of --file FILE or "-" (read from `standardInput`); throws
// std::invalid_argument when the file cannot be read or holds nothing.
std::string readStatement(const std::string& file, std::istream& standardInput);

const char* sqlUsage();

} // namespace vorna::tools
