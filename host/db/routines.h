// Stored routines, sequences, the role and the error-message patterns of the host database.
#pragma once

#include "platform/engine/connection.h"

#include <string>

namespace vorna::hostdb {

// Sequences start after the highest key already stored in the rule tables.
void createSequences(engine::Connection& connection);
void createRoutines(engine::Connection& connection);
void createErrorTranslations(engine::Connection& connection);
// For a program that reports an error outside the database (the connection may be gone): the
// table's Portuguese text for `message`, with `message` as the technical detail on a line of its
// own; `message` itself when no pattern of the table is in it.
std::string userErrorText(const std::string& message);
void createRole(engine::Connection& connection, const std::string& password);

} // namespace vorna::hostdb
