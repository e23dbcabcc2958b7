/*
 * Turns command-line words into Arguments in their order: words that are not long options pass
 * through, a long option is resolved by findOption, and its value is taken from after "=" or from
 * the next word. After "--" every later word passes through marked afterEnd. Every error is thrown
 * as std::invalid_argument.
 */
#include "platform/command_line/long_options.h"

#include <stdexcept>

namespace vorna::command_line {
namespace {

// An exact name wins even if it also prefixes others (with --db and --dbname, "--db" is --db);
// otherwise the spelling must be a prefix of exactly one name, and the ambiguity message lists
// every candidate in the order of options.
const LongOption& findOption(std::string_view spelled, std::span<const LongOption> options) {
    std::vector<const LongOption*> candidates;
    for (const LongOption& option : options) {
        if (option.name == spelled)
            return option;
        if (option.name.starts_with(spelled))
            candidates.push_back(&option);
    }
    if (candidates.size() == 1)
        return *candidates.front();
    if (candidates.empty())
        throw std::invalid_argument("opção desconhecida \"" + std::string(spelled) + "\"");
    std::string names;
    for (const LongOption* candidate : candidates)
        names += (names.empty() ? "" : ", ") + std::string(candidate->name);
    throw std::invalid_argument("opção ambígua \"" + std::string(spelled) + "\" (" + names + ")");
}

} // namespace

std::vector<Argument> readArguments(const std::vector<std::string>& arguments,
                                    std::span<const LongOption> options) {
    std::vector<Argument> read;
    bool ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (ended || !argument.starts_with("--")) {
            read.push_back({.text = argument, .afterEnd = ended});
            continue;
        }
        if (argument == "--") {
            ended = true;
            continue;
        }
        const auto equals = argument.find('=');
        const LongOption& option =
            findOption(std::string_view(argument).substr(0, equals), options);
        Argument parsed{.isOption = true, .name = std::string(option.name)};
        if (equals != std::string::npos) {
            if (!option.takesValue)
                throw std::invalid_argument(parsed.name + " não aceita valor");
            parsed.text = argument.substr(equals + 1);
        } else if (option.takesValue) {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(parsed.name + " espera um valor");
            // The increment consumes that word, so it is never read as an option itself.
            parsed.text = arguments[++i];
        }
        read.push_back(std::move(parsed));
    }
    return read;
}

} // namespace vorna::command_line
