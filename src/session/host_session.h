// Taking over the host's session: the shared connection moves onto the host's handle and its
// parameter list and language become the ones the host left in the session table.
#pragma once

#include "platform/engine/connection.h"

namespace vorna::session {

class TDataModule_Library;

// The host's open connection as DBSync receives it: a database file's sqlite3* or a server's
// PGconn*. Which one it is comes from the host (see handOverEngine), never from the handle.
struct HostHandle {
    void* handle = nullptr;
    engine::EngineKind kind = engine::EngineKind::Sqlite;
};

// The kind of handle the host hands over, from the environment variable VORNA_HOST_ENGINE
// that the host sets in its own process: "postgresql" for a PGconn*, "sqlite" or unset (a
// host that knows of no server) for a sqlite3*. Another value throws, before any handle is
// touched.
engine::EngineKind handOverEngine();

// DBSync's database steps, in order: close the datasets and the connection, attach the handle,
// read and delete the hand-over rows, detach, replace the parameter list, attach again, set
// the language from LANGUAGE (1 when absent or not a whole number). An error stops at its
// step; the steps done stay done. The handle is never closed here.
void takeOverHostSession(TDataModule_Library& dataModule, HostHandle host);
inline void takeOverHostSession(TDataModule_Library& dataModule, sqlite3* handle) {
    takeOverHostSession(dataModule, {handle, engine::EngineKind::Sqlite});
}

} // namespace vorna::session
