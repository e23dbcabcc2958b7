// Reads a command line the way the GNU tools do, for vorna-host and vorna-sql.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorna::command_line {

struct LongOption {
    std::string_view name; // with its dashes: "--db"
    bool takesValue = false;
};

// One argument as read: a long option with its value, or any other word (an operand, a
// single-dash option) for the caller to read.
struct Argument {
    bool isOption = false;
    std::string name;      // the option's full name, "--db", however it was abbreviated
    std::string text;      // the option's value, or the word itself
    bool afterEnd = false; // a word after "--": never an option, whatever it starts with
};

// Long options may stand anywhere among the other words and in any order; a value follows
// "=" or comes in the next argument (even one that starts with "-"); an unambiguous prefix
// stands for the whole name; "--" ends the options. The other words come back in order.
// Throws std::invalid_argument with a message for the user.
std::vector<Argument> readArguments(const std::vector<std::string>& arguments,
                                    std::span<const LongOption> options);

} // namespace vorna::command_line
