// Command line of vorna-sql: options, typed binds and typed NULLs.
#include "sql_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace vorna::tools {
namespace {

using engine::Value;
using engine::ValueType;

// One --bind text, with the name and typed value that parseBind must return for it.
struct BindCase {
    std::string text;
    std::string name;
    Value value;
};

class BindParsing : public ::testing::TestWithParam<BindCase> {};

TEST_P(BindParsing, GivesTheTypedValue) {
    const auto [name, value] = parseBind(GetParam().text);
    EXPECT_EQ(name, GetParam().name);
    // Comparing the type on its own makes a typed NULL carry the right type, not merely be null.
    EXPECT_EQ(value, GetParam().value);
    EXPECT_EQ(value.type(), GetParam().value.type());
}

// The form is NAME[:TYPE]=VALUE. A leading ':' is dropped from the name, only the first '=' splits
// (TEXTO=a=b keeps a=b), and no type means text. An empty value gives a NULL of that type, where
// date gives a DateTime NULL. Dates are ISO: date without a time, datetime with one.
INSTANTIATE_TEST_SUITE_P(
    VornaSql, BindParsing,
    ::testing::Values(BindCase{"UF=SP", "UF", Value("SP")}, BindCase{":uf=SP", "uf", Value("SP")},
                      BindCase{"UF:text=", "UF", Value::null(ValueType::Text)},
                      BindCase{"TEXTO=a=b", "TEXTO", Value("a=b")},
                      BindCase{"N:int=-42", "N", Value(std::int64_t{-42})},
                      BindCase{"N:int=", "N", Value::null(ValueType::Integer)},
                      BindCase{"A:float=0.36", "A", Value(0.36)},
                      BindCase{"A:float=", "A", Value::null(ValueType::Float)},
                      BindCase{"D:date=2026-03-01", "D",
                               Value(engine::DateTime::fromParts(2026, 3, 1))},
                      BindCase{"D:datetime=2026-03-01 14:30:05", "D",
                               Value(engine::DateTime::fromParts(2026, 3, 1, 14, 30, 5))},
                      BindCase{"D:date=", "D", Value::null(ValueType::DateTime)}));

TEST(BindParsing, RejectsWhatItCannotRead) {
    // Each is refused: no '=', an empty name, an int with a fraction or letters, a decimal comma,
    // a non-ISO date, a date with a time, a datetime without one, and an unknown type.
    for (const char* text :
         {"UF", "=SP", ":=1", "N:int=1.5", "N:int=abc", "A:float=1,5", "D:date=01/03/2026",
          "D:date=2026-03-01 10:00:00", "D:datetime=2026-03-01", "X:blob=1"})
        EXPECT_THROW(parseBind(text), std::invalid_argument) << text;
}

TEST(SqlOptionsParsing, ReadsEveryOption) {
    // The statement may come between options, binds keep the order given, and a bare "B=" gives a
    // text NULL.
    const SqlOptions options = parseSqlOptions({"--db", "x.db", "--user", "ANA", "--bind",
                                                "A:int=1", "select :a from dual", "--bind", "B="});
    EXPECT_EQ(options.database, "x.db");
    EXPECT_EQ(options.user, "ANA");
    ASSERT_EQ(options.binds.size(), 2u);
    EXPECT_EQ(options.binds[1].second, Value::null(ValueType::Text));
    EXPECT_EQ(options.statement, "select :a from dual");
}

TEST(SqlOptionsParsing, DefaultUser) {
    // Without --user, the user is kDefaultUser.
    EXPECT_EQ(parseSqlOptions({"--db", "x.db", "select 1 from dual"}).user, kDefaultUser);
}

TEST(SqlOptionsParsing, HelpAndVersionNeedNoDatabaseNorStatement) {
    // --version or --help alone is accepted without --db or a statement, and each one sets only
    // its own flag.
    const SqlOptions version = parseSqlOptions({"--version"});
    EXPECT_TRUE(version.version);
    EXPECT_FALSE(version.help);
    const SqlOptions help = parseSqlOptions({"--help"});
    EXPECT_TRUE(help.help);
    EXPECT_FALSE(help.version);
    EXPECT_FALSE(parseSqlOptions({"--db", "x.db", "select 1 from dual"}).version);
}

TEST(SqlOptionsParsing, RejectsBadCommandLines) {
    using Arguments = std::vector<std::string>;
    // Each is refused: no --db, no statement, two statements, --db with no value, an unknown
    // option, and an empty user.
    for (const Arguments& arguments :
         {Arguments{"select 1 from dual"}, Arguments{"--db", "x.db"},
          Arguments{"--db", "x.db", "select 1 from dual", "select 2 from dual"}, Arguments{"--db"},
          Arguments{"--db", "x.db", "--verbose", "select 1 from dual"},
          Arguments{"--db", "x.db", "--user", "", "select 1 from dual"}})
        EXPECT_THROW(parseSqlOptions(arguments), std::invalid_argument);
}

TEST(SqlOptionsParsing, TakesOptionsInAnyOrderAsGnuToolsDo) {
    using Arguments = std::vector<std::string>;
    // An empty `statement` with no file marks an argument list that must be refused.
    struct Case {
        Arguments arguments;
        std::string statement;
        std::optional<std::string> file; // neither this nor a statement: refused
    };
    // Options may come before or after the statement, and take their value after '=' or as the
    // next argument. Unique prefixes such as --us, --d and --fi are accepted. After "--" every
    // argument is a statement, so the fourth list has two and is refused. A lone "-" or --fi gives
    // a statement file instead of statement text.
    for (const Case& c : std::initializer_list<Case>{
             {{"--db", "x.db", "--user", "ANA", "--bind", "A:int=1", "select :a from dual"},
              "select :a from dual",
              std::nullopt},
             {{"select :a from dual", "--bind", "A:int=1", "--user", "ANA", "--db", "x.db"},
              "select :a from dual",
              std::nullopt},
             {{"--bind=A:int=1", "select :a from dual", "--us=ANA", "--d=x.db"},
              "select :a from dual",
              std::nullopt},
             {{"--user", "ANA", "--", "-- nota\nselect :a from dual", "--db", "x.db"},
              "",
              std::nullopt}, // refused: after "--" even "--db" is a statement
             {{"--user", "ANA", "--db", "x.db", "--bind", "A:int=1", "--",
               "-- nota\nselect :a from dual"},
              "-- nota\nselect :a from dual",
              std::nullopt},
             {{"-", "--bind", "A:int=1", "--db", "x.db", "--user", "ANA"}, "", "-"},
             {{"--fi", "c.sql", "--bind", "A:int=1", "--user=ANA", "--db", "x.db"}, "", "c.sql"},
         }) {
        // The joined arguments label any failure in this iteration through SCOPED_TRACE.
        std::string line;
        for (const std::string& argument : c.arguments)
            line += argument + ' ';
        SCOPED_TRACE(line);
        if (c.statement.empty() && !c.file) {
            EXPECT_THROW(parseSqlOptions(c.arguments), std::invalid_argument);
            continue;
        }
        const SqlOptions options = parseSqlOptions(c.arguments);
        EXPECT_EQ(options.database, "x.db");
        EXPECT_EQ(options.user, "ANA");
        ASSERT_EQ(options.binds.size(), 1u);
        EXPECT_EQ(options.binds[0].second, Value(std::int64_t{1}));
        EXPECT_EQ(options.statement, c.statement);
        EXPECT_EQ(options.statementFile, c.file);
    }
}

TEST(SqlOptionsParsing, SaysInPortugueseWhatIsWrongWithAnOption) {
    using Arguments = std::vector<std::string>;
    // Each message is compared whole. In the third case, the lone "-" counts as a second statement
    // next to the text one.
    const std::pair<Arguments, std::string> cases[] = {
        {{"select 1 from dual"}, "falta --db ARQUIVO"},
        {{"--db", "x.db"}, "falta o comando SQL"},
        {{"--db", "x.db", "select 1 from dual", "-"}, "informe exatamente um comando SQL"},
        {{"select 1 from dual", "--db"}, "--db espera um valor"},
        {{"--db", "x.db", "--verbose", "select 1 from dual"}, "opção desconhecida \"--verbose\""},
        {{"--db", "x.db", "--help=sim"}, "--help não aceita valor"},
        {{"--db", "x.db", "--user=", "select 1 from dual"}, "--user não pode ficar vazio"},
        {{"--bind", "UF", "--db", "x.db", "select 1 from dual"},
         "--bind espera NOME[:TIPO]=VALOR, veio \"UF\""},
    };
    for (const auto& [arguments, message] : cases) {
        try {
            parseSqlOptions(arguments);
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
            ADD_FAILURE() << message << ": accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

} // namespace
} // namespace vorna::tools
