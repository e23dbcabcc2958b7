// SQL functions of the dialect (DECODE, TRUNC, SUBSTR, UPPER, ...) registered on a handle.
#pragma once

struct sqlite3;

namespace vorna::engine {

class Session;

void registerDialectFunctions(sqlite3* db, Session* session);
// Registers a stored FUNCTION so that SQL can call it by its qualified name.
void registerRoutineFunction(sqlite3* db, Session* session, const char* name, int paramCount);

} // namespace vorna::engine
