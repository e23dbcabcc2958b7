// The rule resolver VORNA_FIS.PKG_REGRAS.REGRA_IBS / REGRA_CBS at 100,000 rules of each tax:
// one resolution called from a statement, against raw SQLite running the routine's own
// look-ups with the same binds. The rules keep the uniqueness the conflict check guarantees
// (the listing benchmarks' rules do not), so every resolution finds at most one rule per level.
#include "raw_statement.h"
#include "throwaway_database.h"

#include "db/rule_resolver_routines.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vorna::bench {
namespace {

using engine::DateTime;
using engine::Value;
using engine::ValueType;

// This is the number of rules per tax table. insertRules builds 99,944 from keysOf, then 54
// per-state rules and 2 keyless ones: 100,000 in all.
constexpr int kResolverRules = 100000;
// There are 27 codes; rule i takes code i mod 27.
constexpr std::array kStates = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Rule i: 60% level 1, 20% level 2, 10% level 3, 10% level 4 (CBS: 3 to 5 without a
// state), each with a key of its own; then level 5 per state and the rule without keys.
struct Keys {
    int level;
    // Null for CBS rules of levels 3 to 5, which carry no state.
    const char* state;
    Value municipality, activity, classification;
};

// Keys are stored as doubles. base + i keeps each key family in its own range: id(1000000, 7) is
// 1000007.
Value id(std::int64_t base, int i) {
    return Value(static_cast<double>(base + i));
}
// A null typed as Float, like the numeric key columns.
Value none() {
    return Value::null(ValueType::Float);
}

Keys keysOf(bool ibs, int i) {
    const char* uf = kStates[static_cast<size_t>(i) % kStates.size()];
    // Activity and classification repeat every 500 and 1000 rules. The level-1 municipality and
    // the level 2 to 4 keys use i itself, so each of those is unique.
    const Value cnae = id(2000000, i % 500);
    const Value ncm = id(30000000, i % 1000);
    // i mod 10 picks the level. For i = 17, remainder 7 gives level 2 with state "PR", activity
    // 2000017 and classification 40000017.
    switch (i % 10) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return {1, uf, id(1000000, i), cnae, ncm};
    case 6:
    case 7:
        return {2, uf, none(), cnae, id(40000000, i)};
    case 8:
        return ibs ? Keys{3, uf, none(), none(), id(50000000, i)}
                   : Keys{3, nullptr, none(), cnae, id(50000000, i)};
    default:
        return ibs ? Keys{4, uf, none(), id(6000000, i), none()}
                   : Keys{4, nullptr, none(), none(), id(60000000, i)};
    }
}

void insertRules(engine::Connection& connection, const std::string& tax) {
    const bool ibs = tax == "ibs";
    engine::Statement insert = connection.prepare(
        "insert into vorna_fis.parametros_" + tax + " (id_parametros_" + tax +
        ", nivel, uf_destino, municipio_destino, id_cnae, id_classificacao_fiscal, "
        "id_cclasstrib, codigo_sit_tributaria_ibscbs, data_inicial_vigencia, "
        "data_final_vigencia) values (:id, :nivel, :uf, :mun, :cnae, :ncm, 1, '000', :ini, :fim)");
    // Every column is rebound for each row, so nothing carries over from the previous rule. An
    // ended rule runs from 2025-01-01 to 2025-12-31; the others start on 2026-01-01 with no end.
    auto put = [&](int key, const Keys& k, bool ended) {
        insert.reset();
        insert.bind("id", key);
        insert.bind("nivel", k.level);
        insert.bind("uf", k.state ? Value(k.state) : Value::null(ValueType::Text));
        insert.bind("mun", k.municipality);
        insert.bind("cnae", k.activity);
        insert.bind("ncm", k.classification);
        insert.bind("ini", DateTime::fromParts(ended ? 2025 : 2026, 1, 1));
        insert.bind("fim", ended ? Value(DateTime::fromParts(2025, 12, 31))
                                 : Value::null(ValueType::DateTime));
        insert.run();
    };
    connection.begin();
    int key = 0;
    for (int i = 0; i < kResolverRules - 2 * static_cast<int>(kStates.size()) - 2; ++i)
        put(++key, keysOf(ibs, i), i % 7 == 0); // some periods ended: the look-up passes them
    // Level 5 holds one rule per state for IBS, and for CBS one per activity id(7000000, s) with
    // no state. Each is inserted once current and once ended.
    for (int s = 0; s < static_cast<int>(kStates.size()); ++s) {
        const Keys k = {5, ibs ? kStates[static_cast<size_t>(s)] : nullptr, none(),
                        ibs ? none() : id(7000000, s), none()};
        put(++key, k, false);
        put(++key, k, true);
    }
    // The keyless fallback is level 6 for IBS and level 7 for CBS.
    put(++key, {ibs ? 6 : 7, nullptr, none(), none(), none()}, false);
    put(++key, {ibs ? 6 : 7, nullptr, none(), none(), none()}, true);
    connection.commit();
}

engine::Connection& resolverDatabase() {
    // Built on the first call only, as a function-local static, so every case in this file shares
    // one database holding both taxes' rules.
    static std::unique_ptr<engine::Connection> connection = [] {
        auto created = throwAwayDatabase("resolver.db", hostdb::ReferenceData::Sample);
        insertRules(*created, "ibs");
        insertRules(*created, "cbs");
        return created;
    }();
    return *connection;
}

using Binds = std::vector<std::pair<std::string, Value>>;

// Operations that win at every level: a level-1 rule's keys, the same with another
// municipality (level 2 or lower), and keys no rule has (the last levels).
std::vector<Binds> operations(bool ibs) {
    // The fixed seed 42 gives every case and every run the same 1024 operations, so the Engine and
    // Raw sides see identical binds.
    std::mt19937 random(42);
    // The upper bound 99,900 is below 99,944, so each draw names a rule that was inserted.
    std::uniform_int_distribution<int> rule(0, kResolverRules - 100);
    std::vector<Binds> out;
    for (int n = 0; n < 1024; ++n) {
        const Keys k = keysOf(ibs, rule(random));
        // n mod 3 chooses the case: 0 keeps the rule's keys, 1 puts in a municipality no rule has,
        // and 2 a classification no rule has.
        const Value municipality = n % 3 == 1 ? id(9000000, n) : k.municipality;
        const Value classification = n % 3 == 2 ? id(90000000, n) : k.classification;
        // Names "1" to "5" match :1 to :5. A rule without a state is asked for "SP". 2026-09-01
        // falls within the current rules' periods and after every ended one.
        out.push_back({{"1", k.state ? Value(k.state) : Value("SP")},
                       {"2", municipality},
                       {"3", k.activity},
                       {"4", classification},
                       {"5", DateTime::fromParts(2026, 9, 1)}});
    }
    return out;
}

template <bool Ibs> void Resolve_Engine(benchmark::State& state) {
    engine::Connection& connection = resolverDatabase();
    const std::vector<Binds> ops = operations(Ibs);
    const std::string sql = std::string("select vorna_fis.pkg_regras.regra_") +
                            (Ibs ? "ibs" : "cbs") + "(:1, :2, :3, :4, :5) from dual";
    size_t n = 0, found = 0;
    for (auto _ : state) {
        // Prepared inside the loop, so each timed iteration includes preparing as well as binding
        // and one step.
        engine::Statement statement = connection.prepare(sql);
        // n cycles through the 1024 operations; after the loop it equals the number of iterations
        // run.
        for (const auto& [name, value] : ops[n++ % ops.size()])
            statement.bind(name, value);
        statement.step();
        found += !statement.column(0).isNull();
    }
    // found / n is the share of resolutions that returned a rule.
    state.counters["found"] = benchmark::Counter(static_cast<double>(found) / n);
    state.counters["per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

template <bool Ibs> void Resolve_Raw(benchmark::State& state) {
    // The raw side prepares the routine's own body once, outside the timing, and reads every row
    // its look-ups return for the same binds.
    RawStatement statement(resolverDatabase().handle(),
                           hostdb::ruleResolverBody(Ibs ? "IBS" : "CBS"));
    const std::vector<Binds> ops = operations(Ibs);
    size_t n = 0;
    for (auto _ : state) {
        statement.bind(ops[n++ % ops.size()]);
        benchmark::DoNotOptimize(statement.readAll());
    }
    state.counters["per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

void ResolveIbs_Engine(benchmark::State& s) {
    Resolve_Engine<true>(s);
}
void ResolveIbs_Raw(benchmark::State& s) {
    Resolve_Raw<true>(s);
}
void ResolveCbs_Engine(benchmark::State& s) {
    Resolve_Engine<false>(s);
}
void ResolveCbs_Raw(benchmark::State& s) {
    Resolve_Raw<false>(s);
}

// 10,000 operations in one statement: the function called once per row of a table.
void Resolve10000InOneStatement_Engine(benchmark::State& state) {
    engine::Connection& connection = resolverDatabase();
    // The 10,000-row table is created and filled only on the first run of this case; later runs
    // reuse it.
    static const bool created = [&] {
        connection.execute("create table vorna_fis.operacao_bench (uf varchar2(2), cidade number, "
                           "cnae number, ncm number)");
        engine::Statement insert =
            connection.prepare("insert into vorna_fis.operacao_bench values (:1, :2, :3, :4)");
        const std::vector<Binds> ops = operations(true);
        for (int i = 0; i < 10000; ++i) {
            insert.reset();
            // Only the first four binds go into the table; the date is bound per query as :d. The
            // 10,000 rows cycle over the 1024 IBS operations, so each repeats about ten times.
            const Binds& op = ops[static_cast<size_t>(i) % ops.size()];
            for (int b = 0; b < 4; ++b)
                insert.bind(op[static_cast<size_t>(b)].first, op[static_cast<size_t>(b)].second);
            insert.run();
        }
        return true;
    }();
    benchmark::DoNotOptimize(created);
    for (auto _ : state) {
        // count(...) calls the function once for each of the 10,000 rows while returning a single
        // row.
        engine::Statement statement = connection.prepare(
            "select count(vorna_fis.pkg_regras.regra_ibs(o.uf, o.cidade, o.cnae, o.ncm, :d)) "
            "from vorna_fis.operacao_bench o");
        statement.bind("d", DateTime::fromParts(2026, 9, 1));
        statement.step();
        benchmark::DoNotOptimize(statement.column(0));
    }
    // Each iteration counts as 10,000 resolutions: 3 iterations in 1.5 s report 20,000 per second.
    state.counters["resolutions_per_second"] = benchmark::Counter(
        10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Each _Engine case here has a _Raw partner of the same name. Resolve10000InOneStatement_Engine
// has none, so it appears only in the console output.
BENCHMARK(ResolveIbs_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(ResolveIbs_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(ResolveCbs_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(ResolveCbs_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(Resolve10000InOneStatement_Engine)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorna::bench
