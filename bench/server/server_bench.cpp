// The server engine against plain libpq, same statements, same server, same run: the listing
// of 100,000 rules and the one-row statement of a save. The ratios are the engine's cost. Both
// sides turn every value read into a typed value, as a program reading rows must.
#include "bench_server.h"

#include "platform/engine/connection.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <variant>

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

// What a program of its own does with each value read through plain libpq, as the engine does:
// the text the server sent becomes a typed value (a whole number, a number, a date to the
// second, a text).
struct Date {
    int year, month, day, hour, minute, second;
};
using Typed = std::variant<std::monostate, std::int64_t, double, std::string, Date>;

Typed typed(const PGresult* r, int row, int column) {
    if (PQgetisnull(r, row, column))
        return {};
    const char* text = PQgetvalue(r, row, column);
    const char* end = text + PQgetlength(r, row, column);
    switch (PQftype(r, column)) {
    case 20:
    case 21:
    case 23: {
        std::int64_t v = 0;
        std::from_chars(text, end, v);
        return v;
    }
    case 1700: {
        if (std::find(text, end, '.') == end) {
            std::int64_t v = 0;
            std::from_chars(text, end, v);
            return v;
        }
        double v = 0;
        std::from_chars(text, end, v);
        return v;
    }
    case 1114: { // YYYY-MM-DD HH:MM:SS
        auto two = [text](int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
        return Date{two(0) * 100 + two(2), two(5), two(8), two(11), two(14), two(17)};
    }
    default:
        return std::string(text, end);
    }
}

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
                Typed v = typed(r, row, i);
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
                    Typed v = typed(r, 0, i);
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
        Typed v = typed(r, 0, 0);
        benchmark::DoNotOptimize(v);
        PQclear(r);
    }
}

// The same statement prepared once on the server and executed with each new key: what a
// program of its own that runs it again and again does.
void OneRow_LibpqPrepared(benchmark::State& state) {
    PGconn* c = server().raw;
    const Oid types[] = {20};
    PQclear(PQexec(c, "DEALLOCATE ALL"));
    PGresult* prepared = PQprepare(c, "one_row", kOneRowSql, 1, types);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
        state.SkipWithError(PQerrorMessage(c));
    PQclear(prepared);
    int id = 1;
    for (auto _ : state) {
        const std::string text = std::to_string(id++ % kRules + 1);
        const char* params[] = {text.c_str()};
        PGresult* r = PQexecPrepared(c, "one_row", 1, params, nullptr, nullptr, 0);
        if (PQntuples(r) != 1)
            state.SkipWithError("no row");
        Typed v = typed(r, 0, 0);
        benchmark::DoNotOptimize(v);
        PQclear(r);
    }
}

BENCHMARK(Listing_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Listing_Libpq)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Listing_LibpqSingleRow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OneRow_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneRow_Libpq)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneRow_LibpqPrepared)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
