// The rule resolver VORNA_FIS.PKG_REGRAS.REGRA_IBS on the server at 100,000 rules: 10,000
// resolutions, each one statement calling the routine through the engine, against the same
// look-ups (the routine's body as the server runs it, prepared once) sent with plain libpq, one
// statement each, in the same run. The rules keep the uniqueness the conflict check guarantees.
#include "bench_server.h"

#include "db/rule_resolver_routines.h"
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"
#include "platform/engine/dialect/pg_dialect.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vorna::engine;
using vorna::bench::rawExec;

// Matches the rows the generator writes: 99,944 from the first insert (i from 0 to 99943), 54
// level-5 rules (27 states times two periods, ids 99945 to 99998) and the two keyless rules, ids
// 99999 and 100000.
constexpr int kRules = 100000;
// Resolutions per benchmark iteration; the found counters are reset each iteration, so they report
// one pass.
constexpr int kResolutions = 10000;
// Same order as the SQL ARRAY, so kStates[i % 27] is the state the generator gave rule i.
constexpr std::array kStates = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Rule i, as the generator below writes it: 60% level 1, 20% level 2, 10% level 3, 10%
// level 4, each with keys of its own; then level 5 per state and the rule without keys.
constexpr const char* kRulesSql = R"(
INSERT INTO vorna_fis.parametros_ibs (id_parametros_ibs, nivel, uf_destino, municipio_destino,
       id_cnae, id_classificacao_fiscal, data_inicial_vigencia, data_final_vigencia)
SELECT i + 1,
       CASE WHEN i % 10 < 6 THEN 1 WHEN i % 10 < 8 THEN 2 WHEN i % 10 = 8 THEN 3 ELSE 4 END,
       (ARRAY['AC','AL','AM','AP','BA','CE','DF','ES','GO','MA','MG','MS','MT','PA','PB','PE',
              'PI','PR','RJ','RN','RO','RR','RS','SC','SE','SP','TO'])[i % 27 + 1],
       CASE WHEN i % 10 < 6 THEN 1000000 + i END,
       CASE WHEN i % 10 < 8 THEN 2000000 + i % 500 WHEN i % 10 = 9 THEN 6000000 + i END,
       CASE WHEN i % 10 < 6 THEN 30000000 + i % 1000 WHEN i % 10 < 8 THEN 40000000 + i
            WHEN i % 10 = 8 THEN 50000000 + i END,
       CASE WHEN i % 7 = 0 THEN DATE '2025-01-01' ELSE DATE '2026-01-01' END,
       CASE WHEN i % 7 = 0 THEN DATE '2025-12-31' END
  FROM generate_series(0, 99943) i;
INSERT INTO vorna_fis.parametros_ibs (id_parametros_ibs, nivel, uf_destino,
       data_inicial_vigencia, data_final_vigencia)
SELECT 99945 + s * 2 + e, 5,
       (ARRAY['AC','AL','AM','AP','BA','CE','DF','ES','GO','MA','MG','MS','MT','PA','PB','PE',
              'PI','PR','RJ','RN','RO','RR','RS','SC','SE','SP','TO'])[s + 1],
       CASE WHEN e = 1 THEN DATE '2025-01-01' ELSE DATE '2026-01-01' END,
       CASE WHEN e = 1 THEN DATE '2025-12-31' END
  FROM generate_series(0, 26) s, generate_series(0, 1) e;
INSERT INTO vorna_fis.parametros_ibs (id_parametros_ibs, nivel, data_inicial_vigencia,
       data_final_vigencia)
VALUES (99999, 6, DATE '2026-01-01', NULL), (100000, 6, DATE '2025-01-01', DATE '2025-12-31');
)";

// Built once and shared by all three benchmarks.
struct Resolver {
    std::unique_ptr<Connection> engine;
    PGconn* raw = nullptr;
    std::string bodySql; // the routine's look-ups as the server runs them, $1 .. $5
};

Resolver& resolver() {
    // The lambda runs on the first call only, so the table, its rows, the indexes and the routine
    // are set up once however often the benchmarks run.
    static Resolver instance = [] {
        vorna::bench::ServerSessions sessions = vorna::bench::openServerSessions();
        Resolver s{std::move(sessions.engine), sessions.raw, {}};
        s.engine->execute("DROP TABLE IF EXISTS VORNA_FIS.PARAMETROS_IBS");
        s.engine->execute(
            "CREATE TABLE VORNA_FIS.PARAMETROS_IBS (ID_PARAMETROS_IBS NUMBER NOT NULL PRIMARY "
            "KEY, NIVEL NUMBER NOT NULL, UF_DESTINO VARCHAR2(2), MUNICIPIO_DESTINO NUMBER, "
            "ID_CNAE NUMBER, ID_CLASSIFICACAO_FISCAL NUMBER, DATA_INICIAL_VIGENCIA DATE, "
            "DATA_FINAL_VIGENCIA DATE)");
        // Sent on the plain session as one multi-statement text, so the rows go in without passing
        // through the engine.
        rawExec(s.raw, kRulesSql);
        // The host's indexes: one per shape of look-up.
        const char* shapes[][2] = {{"uca", "nivel, uf_destino, id_classificacao_fiscal, id_cnae"},
                                   {"ua", "nivel, uf_destino, id_cnae"},
                                   {"ca", "nivel, id_classificacao_fiscal, id_cnae"},
                                   {"a", "nivel, id_cnae"}};
        // Each index leads with nivel, followed by the keys of one look-up shape.
        for (const auto& [suffix, columns] : shapes)
            rawExec(s.raw, std::string("CREATE INDEX ix_parametros_ibs_regra_") + suffix +
                               " ON vorna_fis.parametros_ibs (" + columns + ")");
        // Fresh statistics before any statement is prepared, so later plans see the 100,000 rows.
        rawExec(s.raw, "ANALYZE vorna_fis.parametros_ibs");
        const std::string body = vorna::hostdb::ruleResolverBody("IBS");
        catalog::createRoutine(*s.engine, "VORNA_FIS.PKG_REGRAS.REGRA_IBS",
                               catalog::RoutineKind::Function, 5, body);
        // The same body translated once here, so the libpq side runs the routine's look-ups
        // without the routine call around them.
        s.bodySql = translatePostgres(body, {}, true).sql;
        return s;
    }();
    return instance;
}

// Keys of one resolution as text; an empty string marks a key left out.
struct Operation {
    std::string state, municipality, activity, classification;
};

// Keys of rules chosen at random: a level-1 rule's keys, the same with another municipality
// (level 2 or lower), and keys no rule has (the last levels).
std::vector<Operation> operations() {
    // Fixed seed, so every call returns the same 10,000 operations and all benchmarks resolve the
    // same keys.
    std::mt19937 random(42);
    // The upper bound of 99,900 stays below 99,943, so i always names a rule from the first
    // insert, whose keys the lines below rebuild from shape = i % 10.
    std::uniform_int_distribution<int> rule(0, kRules - 100);
    std::vector<Operation> out;
    for (int n = 0; n < kResolutions; ++n) {
        const int i = rule(random);
        const int shape = i % 10;
        Operation op;
        op.state = kStates[static_cast<size_t>(i) % kStates.size()];
        // When n % 3 == 1, the municipality starts at 9,000,000, which no rule has; otherwise only
        // shapes 0 to 5 keep the rule's municipality. For example, i = 12345 with n % 3 == 0 gives
        // shape 5, state DF, municipality 1012345, activity 2000345 and classification 30000345.
        op.municipality = n % 3 == 1  ? std::to_string(9000000 + n)
                          : shape < 6 ? std::to_string(1000000 + i)
                                      : "";
        // Empty for shape 8, as the generator leaves level-3 rules without an activity.
        op.activity = shape < 8    ? std::to_string(2000000 + i % 500)
                      : shape == 9 ? std::to_string(6000000 + i)
                                   : "";
        // When n % 3 == 2, the classification starts at 90,000,000, beyond every value the
        // generator writes; shape 9 gets none, like its level-4 rule.
        op.classification = n % 3 == 2   ? std::to_string(90000000 + n)
                            : shape < 6  ? std::to_string(30000000 + i % 1000)
                            : shape < 8  ? std::to_string(40000000 + i)
                            : shape == 8 ? std::to_string(50000000 + i)
                                         : "";
        out.push_back(op);
    }
    return out;
}

// Empty text becomes a typed null, matching the null pointer the libpq side sends for the same
// key.
Value number(const std::string& text) {
    return text.empty() ? Value::null(ValueType::Float) : Value(std::stod(text));
}

void Resolve10000Ibs_Engine(benchmark::State& state) {
    Connection& c = *resolver().engine;
    const std::vector<Operation> ops = operations();
    // One day for every resolution; rules with i % 7 == 0 ended before it.
    const Value day = DateTime::fromParts(2026, 9, 1);
    long long found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Operation& op : ops) {
            // Inside the loop, so each resolution pays for one prepare, five binds and one step.
            Statement st =
                c.prepare("select vorna_fis.pkg_regras.regra_ibs(:1, :2, :3, :4, :5) from dual");
            st.bind("1", Value(op.state));
            st.bind("2", number(op.municipality));
            st.bind("3", number(op.activity));
            st.bind("4", number(op.classification));
            st.bind("5", day);
            st.step();
            // A null result counts as no rule found.
            found += !st.column(0).isNull();
        }
    }
    state.counters["found"] = static_cast<double>(found);
}

void Resolve10000Ibs_Libpq(benchmark::State& state) {
    PGconn* c = resolver().raw;
    const std::string& sql = resolver().bodySql;
    const std::vector<Operation> ops = operations();
    // Prepared once, as a plain client that runs it often would: sent as text every time,
    // the server plans its fourteen look-ups anew for each (about ten times slower).
    const Oid types[] = {25, 1700, 1700, 1700, 1114};
    // A function-local static prepares once per process: the benchmark may call this function
    // several times, and the server refuses a second prepared statement named regra_ibs on the
    // same session.
    static const bool prepared = [&] {
        PGresult* r = PQprepare(c, "regra_ibs", sql.c_str(), 5, types);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }();
    // A failed prepare skips only this benchmark, reporting the server's message.
    if (!prepared) {
        state.SkipWithError(PQerrorMessage(c));
        return;
    }
    long long found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Operation& op : ops) {
            // Null pointers reach the server as SQL NULL; the last parameter is the engine side's
            // day, as text.
            const char* params[] = {op.state.c_str(),
                                    op.municipality.empty() ? nullptr : op.municipality.c_str(),
                                    op.activity.empty() ? nullptr : op.activity.c_str(),
                                    op.classification.empty() ? nullptr : op.classification.c_str(),
                                    "2026-09-01 00:00:00"};
            // With no lengths or formats, every parameter goes as text and the result comes back
            // as text.
            PGresult* r = PQexecPrepared(c, "regra_ibs", 5, params, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                state.SkipWithError(PQerrorMessage(c));
                PQclear(r);
                return;
            }
            found += !PQgetisnull(r, 0, 0);
            PQclear(r);
        }
    }
    state.counters["found"] = static_cast<double>(found);
}

// The routine called with plain libpq: what the routine itself costs, without the engine.
void Resolve10000Ibs_LibpqCallingTheRoutine(benchmark::State& state) {
    // Uses the same session and operations as the other benchmarks, so the three differ only in
    // how each call reaches the server.
    PGconn* c = resolver().raw;
    const std::vector<Operation> ops = operations();
    for (auto _ : state) {
        for (const Operation& op : ops) {
            const char* params[] = {op.state.c_str(),
                                    op.municipality.empty() ? nullptr : op.municipality.c_str(),
                                    op.activity.empty() ? nullptr : op.activity.c_str(),
                                    op.classification.empty() ? nullptr : op.classification.c_str(),
                                    "2026-09-01 00:00:00"};
            // Unprepared and without parameter types, so the server infers the types and plans the
            // call on each execution; no found count is kept.
            PGresult* r =
                PQexecParams(c, "SELECT vorna_fis.pkg_regras$regra_ibs($1, $2, $3, $4, $5)", 5,
                             nullptr, params, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                state.SkipWithError(PQerrorMessage(c));
                PQclear(r);
                return;
            }
            PQclear(r);
        }
    }
}

// Each runs for at least three seconds and reports milliseconds per pass of 10,000 resolutions.
BENCHMARK(Resolve10000Ibs_Engine)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Resolve10000Ibs_Libpq)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Resolve10000Ibs_LibpqCallingTheRoutine)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
