// The engine against raw SQLite on the statements users wait for: the IBS rule listing, the
// server clock read before every save, the conflict check, and the lists sorted in Portuguese
// against byte order.
#include "bench_database.h"
#include "raw_statement.h"
#include "read_every_row.h"

#include "support/module_statements.h"

#include <benchmark/benchmark.h>

namespace vorna::bench {
namespace {

using engine::DateTime;
using engine::Value;
using engine::ValueType;

constexpr const char* kSysdate = "SELECT SYSDATE \"Data\" FROM DUAL";

// A level-5 rule for SP from 1 July 2026 without an end, checked against 100,000 rules.
std::vector<std::pair<std::string, Value>> conflictBinds() {
    return {{"ID_PARAMETROS", 0.0},
            {"NIVEL", 5},
            {"UF_DESTINO", "SP"},
            {"MUNICIPIO_DESTINO", 0.0},
            {"ID_CNAE", 0.0},
            {"ID_CLASSIFICACAO_FISCAL", 0.0},
            {"DATA_INI", DateTime::fromParts(2026, 7, 1)},
            {"DATA_FIM", Value::null(ValueType::DateTime)}};
}

void IbsListing_Engine(benchmark::State& state) {
    engine::Connection& connection = benchDatabase();
    for (auto _ : state) {
        engine::Statement statement = connection.prepare(testing::statements::kQrIbs);
        benchmark::DoNotOptimize(readEveryRow(statement));
    }
    state.counters["rows"] = kRuleCount;
}

void IbsListing_Raw(benchmark::State& state) {
    RawStatement statement(benchDatabase().handle(), testing::statements::kQrIbs);
    for (auto _ : state) {
        statement.bind({});
        benchmark::DoNotOptimize(statement.readAll());
    }
    state.counters["rows"] = kRuleCount;
}

void Sysdate_Engine(benchmark::State& state) {
    engine::Connection& connection = benchDatabase();
    for (auto _ : state) {
        engine::Statement statement = connection.prepare(kSysdate);
        statement.step();
        Value value = statement.column(0);
        benchmark::DoNotOptimize(value);
    }
}

void Sysdate_Raw(benchmark::State& state) {
    RawStatement statement(benchDatabase().handle(), kSysdate);
    for (auto _ : state) {
        statement.bind({});
        benchmark::DoNotOptimize(statement.readAll());
    }
}

void ConflictQuery_Engine(benchmark::State& state) {
    engine::Connection& connection = benchDatabase();
    const auto binds = conflictBinds();
    for (auto _ : state) {
        engine::Statement statement = connection.prepare(testing::statements::kConflictIbs);
        for (const auto& [name, value] : binds)
            statement.bind(name, value);
        benchmark::DoNotOptimize(statement.step());
    }
}

void ConflictQuery_Raw(benchmark::State& state) {
    RawStatement statement(benchDatabase().handle(), testing::statements::kConflictIbs);
    const auto binds = conflictBinds();
    for (auto _ : state) {
        statement.bind(binds);
        benchmark::DoNotOptimize(statement.hasRow());
    }
}

// The screen's municipality and NCM lists, all 5,570 municipalities and the whole NCM table,
// read through the engine: sorted in Portuguese (the collation every ORDER BY gets) and, as the
// measure of what the collation costs, the same statement in byte order (COLLATE BINARY on each
// term of its ORDER BY). Against raw SQLite too, in byte order, for the whole of the engine.
struct OrderedList {
    const char* portuguese;
    std::string bytes;
};
const OrderedList& orderedList(std::int64_t which) {
    static const OrderedList lists[] = {
        {testing::statements::kQrCidade,
         std::string(testing::statements::kQrCidade) + " COLLATE BINARY"},
        {testing::statements::kQrNcm,
         [] {
             std::string text = testing::statements::kQrNcm;
             const std::string order = "TMP.VIGENTE DESC,TMP.DESCRICAO";
             return text.replace(text.rfind(order), order.size(),
                                 "TMP.VIGENTE COLLATE BINARY DESC,TMP.DESCRICAO COLLATE BINARY");
         }()},
    };
    return lists[which];
}

void readThroughEngine(benchmark::State& state, const std::string& text) {
    engine::Connection& connection = benchDatabase();
    long long rows = 0;
    for (auto _ : state) {
        engine::Statement statement = connection.prepare(text);
        rows = readEveryRow(statement);
    }
    state.counters["rows"] = double(rows);
}

void ListOrder_Portuguese(benchmark::State& state) {
    readThroughEngine(state, orderedList(state.range(0)).portuguese);
}

void ListOrder_Bytes(benchmark::State& state) {
    readThroughEngine(state, orderedList(state.range(0)).bytes);
}

void ListOrder_Engine(benchmark::State& state) {
    readThroughEngine(state, orderedList(state.range(0)).portuguese);
}

void ListOrder_Raw(benchmark::State& state) {
    RawStatement statement(benchDatabase().handle(), orderedList(state.range(0)).bytes);
    long long rows = 0;
    for (auto _ : state) {
        statement.bind({});
        rows = statement.readAll();
    }
    state.counters["rows"] = double(rows);
}

BENCHMARK(IbsListing_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(IbsListing_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(Sysdate_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sysdate_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(ConflictQuery_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(ConflictQuery_Raw)->Unit(benchmark::kMicrosecond);
// 0: municipalities, 1: NCM.
BENCHMARK(ListOrder_Portuguese)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ListOrder_Bytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ListOrder_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ListOrder_Raw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorna::bench
