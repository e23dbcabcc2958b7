// Arithmetic through the engine against raw SQLite: the screen's one-row rate computation, and a
// 100 KB statement of chained + and || (translated, prepared and run each time).
#include "bench_database.h"
#include "raw_statement.h"

#include "support/module_statements.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace vorna::bench {
namespace {

using engine::Value;

std::vector<std::pair<std::string, Value>> rateBinds() {
    return {{"ALIQUOTA", 0.9}, {"ALIQUOTA_REDUCAO", 60.0}};
}

void RateArithmetic_Engine(benchmark::State& state) {
    engine::Connection& connection = benchDatabase();
    const auto binds = rateBinds();
    for (auto _ : state) {
        engine::Statement statement = connection.prepare(testing::statements::kEffectiveRate);
        for (const auto& [name, value] : binds)
            statement.bind(name, value);
        statement.step();
        Value value = statement.column(0);
        benchmark::DoNotOptimize(value);
    }
}

void RateArithmetic_Raw(benchmark::State& state) {
    RawStatement statement(benchDatabase().handle(), testing::statements::kEffectiveRate);
    const auto binds = rateBinds();
    for (auto _ : state) {
        statement.bind(binds);
        benchmark::DoNotOptimize(statement.readAll());
    }
}

// SQLite's own binary floating point on the same expression, for scale: what exact decimals
// cost on top of it.
void RateArithmeticInDoubles(benchmark::State& state) {
    sqlite3* db = benchDatabase().handle();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT abs(?1 - ((?1 * coalesce(?2, 0)) / 100.0))", -1, &statement,
                       nullptr);
    for (auto _ : state) {
        sqlite3_reset(statement);
        sqlite3_bind_double(statement, 1, 0.9);
        sqlite3_bind_double(statement, 2, 60.0);
        sqlite3_step(statement);
        benchmark::DoNotOptimize(sqlite3_column_double(statement, 0));
    }
    sqlite3_finalize(statement);
}

// About 100 KB: a sum of 12,500 ones and a concatenation of 10,000 texts.
std::string longStatement(int first) {
    std::string s = "SELECT " + std::to_string(first);
    for (int i = 0; i < 12500; ++i)
        s += " + 1";
    s += " SOMA, LENGTH('a'";
    for (int i = 0; i < 10000; ++i)
        s += " || 'a'";
    return s + ") TAMANHO FROM DUAL";
}

// A different text each time, so that nothing comes from the statement cache.
void LongStatement_Engine(benchmark::State& state) {
    engine::Connection& connection = benchDatabase();
    int first = 0;
    for (auto _ : state) {
        const std::string text = longStatement(++first);
        engine::Statement statement = connection.prepare(text);
        statement.step();
        if (statement.column(0).toInt() != first + 12500) {
            state.SkipWithError("wrong sum");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(longStatement(0).size());
}

// The same work minus the dialect: the translation prepared and run by SQLite itself.
void LongStatement_Raw(benchmark::State& state) {
    sqlite3* db = benchDatabase().handle();
    const std::string sql = engine::Connection::translate(longStatement(1));
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_step(statement);
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
    }
}

// The translation alone.
void LongStatementTranslation(benchmark::State& state) {
    const std::string text = longStatement(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Connection::translate(text));
}

BENCHMARK(RateArithmetic_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(RateArithmetic_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(RateArithmeticInDoubles)->Unit(benchmark::kMicrosecond);
BENCHMARK(LongStatement_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(LongStatement_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(LongStatementTranslation)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorna::bench
