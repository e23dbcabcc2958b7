// Runs every statement of the module's table against a freshly created host database, on each
// engine: a database file and the test run's PostgreSQL server. The cases that store rules or
// look for conflicts run twice: with the texts written out in the table and with the module's.
#include "statement_cases.h"

#include "support/engine_host_database.h"
#include "support/module_statements.h"

#include "tax/rules/rule_statements.h"

#include "platform/engine/catalog.h"
#include "platform/engine/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <tuple>

namespace vorna::testing {

engine::DateTime today() {
    return engine::DateTime::nowLocal().dateOnly();
}

engine::DateTime daysFromToday(int days) {
    return engine::DateTime::fromSecondsSinceEpoch(today().secondsSinceEpoch() + days * 86400LL);
}

std::string dateText(const engine::DateTime& date) {
    return date.toText();
}

namespace {

std::string display(const engine::Value& value) {
    return value.isNull() ? "NULL" : value.toText();
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

Rows readRows(engine::Statement& statement, const std::vector<std::string>& columns) {
    std::vector<int> picked;
    for (const std::string& wanted : columns) {
        int found = -1;
        for (int i = 0; i < statement.columnCount(); ++i)
            if (upper(statement.columnName(i)) == upper(wanted))
                found = i;
        if (found < 0)
            throw std::runtime_error("the result has no column " + wanted);
        picked.push_back(found);
    }
    Rows rows;
    while (statement.step()) {
        if (columns.empty())
            for (int i = 0; i < statement.columnCount(); ++i)
                picked.push_back(i);
        std::vector<std::string> row;
        for (int index : picked)
            row.push_back(display(statement.column(index)));
        if (columns.empty())
            picked.clear();
        rows.push_back(std::move(row));
    }
    return rows;
}

Rows query(engine::Connection& connection, const SqlStep& step,
           const std::vector<std::string>& columns) {
    engine::Statement statement = connection.prepare(step.text);
    for (const auto& [name, value] : step.binds)
        statement.bind(name, value);
    return readRows(statement, columns);
}

// The keys a conflict candidate has, read from its binds as the module reads them from the row.
tax::sql::ConflictKeys conflictKeys(const engine::Binds& binds) {
    tax::sql::ConflictKeys keys;
    for (const auto& [name, value] : binds) {
        if (name == "UF_DESTINO")
            keys.state = !value.toText().empty() && value.toText() != "X"; // NULL reads ""
        else if (name == "MUNICIPIO_DESTINO")
            keys.municipality = !value.isNull() && value.toDouble() != 0;
        else if (name == "ID_CNAE")
            keys.activity = !value.isNull() && value.toDouble() != 0;
        else if (name == "ID_CLASSIFICACAO_FISCAL")
            keys.classification = !value.isNull() && value.toDouble() != 0;
    }
    return keys;
}

// The text the module itself sends where a step or case uses the written-out text of a rule's
// insert, modify, delete or conflict statement; empty for any other text.
std::string moduleText(const std::string& text, const engine::Binds& binds) {
    namespace sql = statements;
    const auto joined = [](const QStringList& lines) { return lines.join('\n').toStdString(); };
    if (text == sql::kInsertIbs)
        return joined(tax::sql::ibsInsert());
    if (text == sql::kModifyIbs)
        return joined(tax::sql::ibsModify());
    if (text == sql::kDeleteIbs)
        return joined(tax::sql::ibsDelete());
    if (text == sql::kInsertCbs)
        return joined(tax::sql::cbsInsert());
    if (text == sql::kModifyCbs)
        return joined(tax::sql::cbsModify());
    if (text == sql::kDeleteCbs)
        return joined(tax::sql::cbsDelete());
    if (text == sql::kConflictIbs)
        return joined(tax::sql::ibsConflict(conflictKeys(binds)));
    if (text == sql::kConflictCbs)
        return joined(tax::sql::cbsConflict(conflictKeys(binds)));
    return {};
}

// The same case with the module's own statement texts in place of the written-out ones, or
// nothing when the case uses none of them.
std::optional<StatementCase> withModuleStatements(StatementCase c) {
    bool changed = false;
    const auto swap = [&changed](std::string& text, const engine::Binds& binds) {
        if (std::string own = moduleText(text, binds); !own.empty()) {
            text = std::move(own);
            changed = true;
        }
    };
    for (SqlStep& step : c.setup)
        swap(step.text, step.binds);
    swap(c.text, c.binds);
    swap(c.check.text, c.check.binds);
    if (!changed)
        return std::nullopt;
    c.name += " with the module's statements";
    return c;
}

// The module's modify statement finds a rule only as it was read: every `old_` value the case
// leaves out is read from the stored rule, as the screen holds it after listing the rules.
engine::Binds withValuesAsRead(engine::Connection& connection, const std::string& text,
                               engine::Binds binds) {
    std::smatch table;
    if (!std::regex_search(text, table, std::regex(R"(^update\s+(\S+))", std::regex::icase)))
        return binds;
    const auto bound = [&binds](const std::string& name) {
        return std::any_of(binds.begin(), binds.end(),
                           [&name](const auto& b) { return b.first == name; });
    };
    static const std::regex old(R"(:old_([a-z_]+))");
    std::string key;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), old);
         it != std::sregex_iterator(); ++it)
        if (key.empty() && bound("old_" + (*it)[1].str()))
            key = (*it)[1].str();
    if (key.empty())
        return binds;
    const engine::Value keyValue = std::find_if(binds.begin(), binds.end(), [&key](const auto& b) {
                                       return b.first == "old_" + key;
                                   })->second;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), old);
         it != std::sregex_iterator(); ++it) {
        const std::string column = (*it)[1].str();
        if (bound("old_" + column))
            continue;
        binds.push_back(
            {"old_" + column, connection.queryValue("select " + column + " from " + table[1].str() +
                                                        " where " + key + " = :k",
                                                    {{"k", keyValue}})});
    }
    return binds;
}

std::vector<StatementCase> allCases() {
    std::vector<StatementCase> cases = sessionCases();
    for (auto&& more : {ruleCases(), lookupCases()})
        cases.insert(cases.end(), more.begin(), more.end());
    // Each case that stores rules or looks for conflicts runs again with the texts the module
    // sends, so that the module's statements are held to the same rows and errors.
    const std::size_t written = cases.size();
    for (std::size_t i = 0; i < written; ++i)
        if (auto own = withModuleStatements(cases[i]))
            cases.push_back(std::move(*own));
    return cases;
}

using engine::EngineKind;

class ModuleStatement : public ::testing::TestWithParam<std::tuple<EngineKind, StatementCase>> {};

TEST_P(ModuleStatement, ReturnsTheExpectedRows) {
    const auto& [engine, c] = GetParam();
    Rows expectedRows = c.rows;
    std::string expectedError = c.error;
    if (engine == EngineKind::Postgres && c.onServer) {
        ASSERT_FALSE(c.onServer->why.empty()) << "a case that differs on the server says why";
        expectedRows = c.onServer->rows;
        expectedError = c.onServer->error;
    }
    EngineHostDatabase database(engine, {HostData::Sample, c.exampleRules});
    engine::Connection& connection = database.connection();
    for (const SqlStep& step : c.setup)
        connection.execute(step.text, step.binds);

    if (!expectedError.empty()) {
        try {
            if (c.check.text.empty())
                query(connection, {c.text, c.binds}, c.columns);
            else
                connection.execute(c.text, c.binds);
            FAIL() << "the statement ran without the expected error: " << expectedError;
        } catch (const engine::Error& error) {
            EXPECT_NE(std::string(error.what()).find(expectedError), std::string::npos)
                << error.what();
        }
        return;
    }
    Rows rows;
    if (c.check.text.empty()) {
        rows = query(connection, {c.text, c.binds}, c.columns);
    } else {
        connection.execute(c.text, withValuesAsRead(connection, c.text, c.binds));
        rows = query(connection, c.check, c.columns);
    }
    EXPECT_EQ(rows, expectedRows) << "statement:\n" << c.text;
}

} // namespace

void PrintTo(const StatementCase& c, std::ostream* out) {
    *out << c.name;
}

namespace {

std::string
caseName(const ::testing::TestParamInfo<std::tuple<engine::EngineKind, StatementCase>>& info) {
    std::string name = std::string(engineTitle(std::get<0>(info.param))) + "_";
    for (char c : std::get<1>(info.param).name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(HostDatabase, ModuleStatement,
                         ::testing::Combine(::testing::Values(engine::EngineKind::Sqlite,
                                                              engine::EngineKind::Postgres),
                                            ::testing::ValuesIn(allCases())),
                         caseName);

} // namespace
} // namespace vorna::testing

namespace vorna::testing {
namespace {

// The server clock read before every save: its column name, one reading per call, and the
// database setting that shifts it.
class ServerClock : public ::testing::TestWithParam<engine::EngineKind> {};

TEST_P(ServerClock, SysdateIsTheServersDateAndTime) {
    EngineHostDatabase database(GetParam());
    engine::Connection& connection = database.connection();
    const char* text = "SELECT SYSDATE \"Data\" FROM DUAL";
    engine::Statement statement = connection.prepare(text);
    ASSERT_TRUE(statement.step());
    EXPECT_EQ(statement.columnName(0), "Data");
    const auto local = engine::DateTime::nowLocal().secondsSinceEpoch();
    EXPECT_NEAR(statement.column(0).toDateTime().secondsSinceEpoch(), local, 5);

    engine::catalog::setSysdateOffset(connection, 4 * 3600);
    const auto shifted = connection.queryValue(text).toDateTime().secondsSinceEpoch();
    EXPECT_NEAR(shifted - engine::DateTime::nowLocal().secondsSinceEpoch(), 4 * 3600, 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerClock,
                         ::testing::Values(engine::EngineKind::Sqlite,
                                           engine::EngineKind::Postgres),
                         [](const auto& testInfo) {
                             return std::string(engineTitle(testInfo.param));
                         });

} // namespace
} // namespace vorna::testing
