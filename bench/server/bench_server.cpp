/*
 * Opens the two sessions a server benchmark compares: the engine's connection with its catalog
 * objects installed, and a plain libpq connection on the same URI. Plain statements on the libpq
 * connection end the program when they fail.
 */
#include "bench_server.h"

#include "platform/engine/catalog.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace vorna::bench {
namespace {

std::string serverUri() {
    // A non-empty environment value wins; otherwise the URI is the first line of the cluster's
    // conninfo file, and an unreadable file leaves it empty.
    if (const char* uri = std::getenv("VORNA_BENCH_PG_URI"); uri && *uri)
        return uri;
    std::ifstream in(std::string(VORNA_PG_TEST_DIR_DEFAULT) + "/conninfo");
    std::string uri;
    std::getline(in, uri);
    return uri;
}

} // namespace

void rawExec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::cerr << PQerrorMessage(c);
        std::exit(1);
    }
    PQclear(r);
}

ServerSessions openServerSessions() {
    const std::string uri = serverUri();
    if (uri.empty()) {
        std::cerr << "no server: set VORNA_BENCH_PG_URI or start the test cluster\n";
        std::exit(1);
    }
    ServerSessions s;
    s.engine = engine::Connection::openServer(uri);
    engine::catalog::install(*s.engine);
    s.raw = PQconnectdb(uri.c_str());
    if (PQstatus(s.raw) != CONNECTION_OK) {
        std::cerr << PQerrorMessage(s.raw);
        std::exit(1);
    }
    rawExec(s.raw, "SET search_path = public, vorna_engine, pg_catalog");
    return s;
}

} // namespace vorna::bench
