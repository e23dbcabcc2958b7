// Stored routines on the server: each is a PL/pgSQL function of its owner's schema, made from
// the same Oracle-dialect body the embedded engine runs (see catalog.h):
//   OWNER.NAME          -> function OWNER.NAME
//   OWNER.PACKAGE.NAME  -> function OWNER."PACKAGE$NAME" (unquoted: owner.package$name)
// A FUNCTION returns the first column of the first row of its SELECT (NULL when no row); a
// PROCEDURE returns void and runs its statements in order (a SELECT among them is PERFORMed).
//
// The server wants types where the dialect has none: each parameter takes the type the
// server gives it where the body uses it, and the result the type of the SELECT's first
// column, widened so that callers need not match them exactly (every number is numeric,
// every text text, every date timestamp); a parameter the body leaves open (one only passed
// on, as to VORNA_SESSION_SET) is text. Callers' binds are sent untyped and read as the
// parameter's type. A body that calls its own routine cannot be typed before it exists and is
// refused.
//
// The functions run with the engine's search path, whoever calls them, and are listed by their
// Oracle names in VORNA_ENGINE.ROUTINE.
#pragma once

#include "platform/engine/catalog.h"

#include <string>

namespace vorna::engine {

class PgConnection;

void createServerRoutine(PgConnection& connection, const std::string& upperName,
                         catalog::RoutineKind kind, int paramCount, const std::string& body);

} // namespace vorna::engine
