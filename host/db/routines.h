// Stored routines, sequences, the role and the error-message patterns of the host database.
#pragma once

#include "platform/engine/connection.h"

#include <string>

namespace vorna::hostdb {

// Sequences start after the highest key already stored in the rule tables.
void createSequences(engine::Connection& connection);
void createRoutines(engine::Connection& connection);
void createErrorTranslations(engine::Connection& connection);
void createRole(engine::Connection& connection, const std::string& password);

} // namespace vorna::hostdb
