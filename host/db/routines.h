// Stored routines, sequences, the role and the error-message patterns of the host database.
#pragma once

#include "platform/engine/connection.h"

#include <string>

namespace vorna::hostdb {

// Sequences start after the highest key already stored in the rule tables.
void createSequences(engine::Connection& connection);
void createRoutines(engine::Connection& connection);
// Every stored routine of the host database (the packages and the rule resolver) with the
// indexes the resolver uses. Returns false when the engine keeps no stored routines yet (a
// server engine without them): the indexes are then created and the routines left out.
bool createStoredRoutines(engine::Connection& connection);
void createErrorTranslations(engine::Connection& connection);
void createRole(engine::Connection& connection, const std::string& password);

} // namespace vorna::hostdb
