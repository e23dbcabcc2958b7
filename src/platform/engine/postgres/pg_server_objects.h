// What the server engine keeps on the server: the schema VORNA_ENGINE with the dialect's
// functions and operators, its catalog tables, and the host schemas.
//
// Connections put VORNA_ENGINE before pg_catalog on their search path, so that its operators
// take the place of the built-in ones of the same operand types:
//   text || x, x || text      NULL counts as empty, an empty result is NULL
//   integer / integer         exact division (7 / 2 = 3.5), no trailing zeros
//   date + n, date - n        n days, to the second; date - date is a number of days
// VORNA_ENGINE.SETTING (NAME, VALUE) holds SYSDATE_OFFSET_SECONDS; VORNA_ENGINE.ROLE (NAME,
// SALT, PASSWORD_HASH) the roles of SET ROLE ... IDENTIFIED BY, as salted hashes only.;
// VORNA_ENGINE.ROUTINE (NAME, KIND, PARAM_COUNT, BODY) the stored routines by their Oracle names
// and bodies.
#pragma once

namespace vorna::engine {

// Statements that create (or replace) everything above; each can be run again.
extern const char* const kPgServerObjects[];

// The settings every connection of the engine runs with.
extern const char* const kPgSessionSetup;

} // namespace vorna::engine
