// Taking over the host's session: the shared connection moves onto the host's handle and its
// parameter list and language become the ones the host left in the session table.
#pragma once

struct sqlite3;

namespace vorna::session {

class TDataModule_Library;

// DBSync's database steps, in order: close the datasets and the connection, attach the handle,
// read and delete the hand-over rows, detach, replace the parameter list, attach again, set
// the language from LANGUAGE (1 when absent or not a whole number). An error stops at its
// step; the steps done stay done.
void takeOverHostSession(TDataModule_Library& dataModule, sqlite3* handle);

} // namespace vorna::session
