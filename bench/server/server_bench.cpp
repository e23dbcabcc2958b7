// The server engine against plain libpq, same statements, same server, same run: the listing
// of 100,000 rules and the one-row statement of a save. The ratios are the engine's cost.
#include "bench_server.h"

#include "platform/engine/connection.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

using namespace vorna::engine;

constexpr int kRules = 100000;
constexpr const char* kListing =
    "SELECT ID, UF, NIVEL, ALIQUOTA, DATA_INI, NOME FROM VORNA_FIS.BENCH_REGRA ORDER BY ID";
constexpr const char* kOneRow = "SELECT NOME, ALIQUOTA FROM VORNA_FIS.BENCH_REGRA WHERE ID = :ID";
// What the translator sends for them.
constexpr const char* kListingSql =
    "SELECT ID, UF, NIVEL, ALIQUOTA, DATA_INI, NOME FROM VORNA_FIS.BENCH_REGRA ORDER BY ID";
constexpr const char* kOneRowSql = "SELECT NOME, ALIQUOTA FROM VORNA_FIS.BENCH_REGRA WHERE ID = $1";

struct Server {
    std::unique_ptr<Connection> engine;
    PGconn* raw = nullptr;
};

Server& server() {
    static Server instance = [] {
        vorna::bench::ServerSessions sessions = vorna::bench::openServerSessions();
        Server s{std::move(sessions.engine), sessions.raw};
        s.engine->execute("DROP TABLE IF EXISTS VORNA_FIS.BENCH_REGRA");
        s.engine->execute("CREATE TABLE VORNA_FIS.BENCH_REGRA (ID NUMBER(10) PRIMARY KEY, "
                          "UF VARCHAR2(2), NIVEL NUMBER(2), ALIQUOTA NUMBER(15,4), DATA_INI DATE, "
                          "NOME VARCHAR2(60))");
        s.engine->execute("INSERT INTO VORNA_FIS.BENCH_REGRA SELECT G, 'SP', MOD(G, 9) + 1, "
                          "G / 1000, TO_DATE('01/01/2026', 'DD/MM/YYYY') + MOD(G, 365), "
                          "'Regra ' || G FROM GENERATE_SERIES(1, " +
                          std::to_string(kRules) + ") G");
        s.engine->execute("ANALYZE VORNA_FIS.BENCH_REGRA");
        return s;
    }();
    return instance;
}

void Listing_Engine(benchmark::State& state) {
    Connection& c = *server().engine;
    for (auto _ : state) {
        Statement st = c.prepare(kListing);
        const int columns = st.columnCount();
        long long rows = 0;
        while (st.step()) {
            for (int i = 0; i < columns; ++i) {
                Value v = st.column(i);
                benchmark::DoNotOptimize(v);
            }
            ++rows;
        }
        if (rows != kRules)
            state.SkipWithError("wrong row count");
    }
}

void Listing_Libpq(benchmark::State& state) {
    PGconn* c = server().raw;
    for (auto _ : state) {
        PGresult* r = PQexecParams(c, kListingSql, 0, nullptr, nullptr, nullptr, nullptr, 0);
        const int rows = PQntuples(r), columns = PQnfields(r);
        for (int row = 0; row < rows; ++row)
            for (int i = 0; i < columns; ++i) {
                const char* v = PQgetvalue(r, row, i);
                benchmark::DoNotOptimize(v);
            }
        if (rows != kRules)
            state.SkipWithError("wrong row count");
        PQclear(r);
    }
}

// The same listing read a row at a time (libpq's single-row mode): what reading in batches
// costs plain libpq.
void Listing_LibpqSingleRow(benchmark::State& state) {
    PGconn* c = server().raw;
    for (auto _ : state) {
        PQsendQueryParams(c, kListingSql, 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQsetSingleRowMode(c);
        long long rows = 0;
        while (PGresult* r = PQgetResult(c)) {
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                const int columns = PQnfields(r);
                for (int i = 0; i < columns; ++i) {
                    const char* v = PQgetvalue(r, 0, i);
                    benchmark::DoNotOptimize(v);
                }
                ++rows;
            }
            PQclear(r);
        }
        if (rows != kRules)
            state.SkipWithError("wrong row count");
    }
}

void OneRow_Engine(benchmark::State& state) {
    Connection& c = *server().engine;
    int id = 1;
    for (auto _ : state) {
        Statement st = c.prepare(kOneRow);
        st.bind("ID", id++ % kRules + 1);
        if (!st.step())
            state.SkipWithError("no row");
        Value v = st.column(0);
        benchmark::DoNotOptimize(v);
    }
}

void OneRow_Libpq(benchmark::State& state) {
    PGconn* c = server().raw;
    int id = 1;
    for (auto _ : state) {
        const std::string text = std::to_string(id++ % kRules + 1);
        const char* params[] = {text.c_str()};
        const Oid types[] = {20};
        PGresult* r = PQexecParams(c, kOneRowSql, 1, types, params, nullptr, nullptr, 0);
        if (PQntuples(r) != 1)
            state.SkipWithError("no row");
        const char* v = PQgetvalue(r, 0, 0);
        benchmark::DoNotOptimize(v);
        PQclear(r);
    }
}

BENCHMARK(Listing_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Listing_Libpq)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Listing_LibpqSingleRow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OneRow_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneRow_Libpq)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
