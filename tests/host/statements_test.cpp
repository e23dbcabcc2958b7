// Runs every statement of the module's table against a freshly created host database, on each
// engine: a database file and the test run's PostgreSQL server.
#include "statement_cases.h"

#include "support/engine_host_database.h"

#include "platform/engine/catalog.h"
#include "platform/engine/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

std::vector<StatementCase> allCases() {
    std::vector<StatementCase> cases = sessionCases();
    for (auto&& more : {ruleCases(), lookupCases()})
        cases.insert(cases.end(), more.begin(), more.end());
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
        connection.execute(c.text, c.binds);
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
