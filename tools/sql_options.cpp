#include "sql_options.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorna::tools {
namespace {

using engine::Value;
using engine::ValueType;

std::int64_t parseInteger(const std::string& text, const std::string& name) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("--bind " + name + ": \"" + text + "\" is not a whole number");
    return value;
}

double parseFloat(const std::string& text, const std::string& name) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("--bind " + name + ": \"" + text + "\" is not a number");
    return value;
}

Value parseDate(const std::string& text, const std::string& name, bool withTime) {
    const std::size_t expected = withTime ? 19 : 10;
    auto parsed = engine::DateTime::parse(text);
    if (text.size() != expected || !parsed)
        throw std::invalid_argument("--bind " + name + ": \"" + text + "\" is not " +
                                    (withTime ? "YYYY-MM-DD HH:MM:SS" : "YYYY-MM-DD"));
    return *parsed;
}

} // namespace

std::pair<std::string, Value> parseBind(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw std::invalid_argument("--bind expects NAME[:TYPE]=VALUE, got \"" + text + "\"");
    std::string head = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    if (head.starts_with(':'))
        head.erase(0, 1);
    std::string type = "text";
    if (auto colon = head.find(':'); colon != std::string::npos) {
        type = head.substr(colon + 1);
        head = head.substr(0, colon);
    }
    if (head.empty())
        throw std::invalid_argument("--bind without a name: \"" + text + "\"");

    if (type == "text")
        return {head, value.empty() ? Value::null(ValueType::Text) : Value(value)};
    if (type == "int")
        return {head,
                value.empty() ? Value::null(ValueType::Integer) : Value(parseInteger(value, head))};
    if (type == "float")
        return {head,
                value.empty() ? Value::null(ValueType::Float) : Value(parseFloat(value, head))};
    if (type == "date")
        return {head,
                value.empty() ? Value::null(ValueType::DateTime) : parseDate(value, head, false)};
    if (type == "datetime")
        return {head,
                value.empty() ? Value::null(ValueType::DateTime) : parseDate(value, head, true)};
    throw std::invalid_argument("--bind " + head + ": unknown type \"" + type +
                                "\" (text, int, float, date, datetime)");
}

SqlOptions parseSqlOptions(const std::vector<std::string>& arguments) {
    SqlOptions options;
    auto valueOf = [&](std::size_t& i) -> const std::string& {
        if (i + 1 >= arguments.size())
            throw std::invalid_argument(arguments[i] + " expects a value");
        return arguments[++i];
    };
    std::vector<std::string> statements;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--version")
            options.version = true;
        else if (argument == "--db")
            options.database = valueOf(i);
        else if (argument == "--user")
            options.user = valueOf(i);
        else if (argument == "--bind")
            options.binds.push_back(parseBind(valueOf(i)));
        else if (argument == "--file")
            files.push_back(valueOf(i));
        else if (argument == "-")
            files.push_back("-");
        else if (argument.starts_with("--") && argument.size() > 2)
            throw std::invalid_argument("unknown option " + argument);
        else
            statements.push_back(argument);
    }
    if (options.help || options.version)
        return options;
    if (options.database.empty())
        throw std::invalid_argument("missing --db FILE");
    const std::size_t given = statements.size() + files.size();
    if (given != 1)
        throw std::invalid_argument(given == 0 ? "missing the SQL statement"
                                               : "give exactly one SQL statement");
    if (options.user.empty())
        throw std::invalid_argument("--user must not be empty");
    if (!statements.empty())
        options.statement = statements.front();
    else
        options.statementFile = files.front();
    return options;
}

std::string readStatement(const std::string& file, std::istream& standardInput) {
    std::ostringstream text;
    if (file == "-") {
        text << standardInput.rdbuf();
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw std::invalid_argument("--file " + file + ": cannot be read");
        text << in.rdbuf();
    }
    std::string statement = text.str();
    if (statement.find_first_not_of(" \t\r\n") == std::string::npos)
        throw std::invalid_argument(
            (file == "-" ? std::string("standard input") : "--file " + file) +
            ": no statement in it");
    return statement;
}

const char* sqlUsage() {
    return "Usage: vorna-sql --db FILE [OPTION]... (STATEMENT | --file FILE | -)\n"
           "       vorna-sql --db postgresql://[USER@]HOST[:PORT]/DATABASE [OPTION]... ...\n"
           "Runs one Oracle-dialect statement on the host database in its own session and\n"
           "commits it.\n"
           "\n"
           "Options:\n"
           "  --db FILE     the database file (must exist), or a PostgreSQL server named by a\n"
           "                libpq connection URI (postgresql://vorna@db.example/vorna, or\n"
           "                postgresql:///vorna?host=/run/postgresql for a local socket); its\n"
           "                password comes from ~/.pgpass or PGPASSWORD, and a URI holding one\n"
           "                is refused\n"
           "  --file FILE   read the statement from FILE; \"-\" reads it from standard input\n"
           "  --user NAME   the database user that USER returns (default: VORNA)\n"
           "  --bind NAME[:TYPE]=VALUE\n"
           "                a value for :NAME, may be repeated; TYPE is text (default), int,\n"
           "                float, date (YYYY-MM-DD) or datetime (YYYY-MM-DD HH:MM:SS);\n"
           "                an empty VALUE binds a NULL of that type\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n"
           "\n"
           "A query prints a header line of column names, then one line per row, tab-separated;\n"
           "NULL prints as empty.\n"
           "\n"
           "Exit status:\n"
           " 0  success\n"
           " 1  the statement failed or an option is wrong (message on standard error)\n";
}

} // namespace vorna::tools
