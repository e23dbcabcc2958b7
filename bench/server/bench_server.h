// The server both sides of a server benchmark use: the engine's session and a plain libpq
// session on the same database, in the same run.
#pragma once

#include "platform/engine/connection.h"

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace vorna::bench {

struct ServerSessions {
    std::unique_ptr<engine::Connection> engine; // the engine's objects installed
    PGconn* raw = nullptr;                      // the engine's search path, nothing else
};

// Opens both sessions on VORNA_BENCH_PG_URI, or on the tests' throw-away cluster while it runs;
// ends the program with a message when there is no server.
ServerSessions openServerSessions();

// Runs `sql` on the plain session; ends the program with the server's message when it fails.
void rawExec(PGconn* c, const std::string& sql);

} // namespace vorna::bench
