// Turns an Oracle statement into what PostgreSQL runs. Works on tokens like the embedded
// engine's translator and never touches what is inside string literals, quoted identifiers,
// comments or bind names.
//
// Most of the dialect lives on the server, in the schema VORNA_ENGINE that comes before
// pg_catalog on the search path (see pg_server_objects.h): || that treats NULL as empty, exact
// division of whole numbers, date arithmetic in days, SUBSTR/REPLACE/TRUNC/TO_DATE/TO_CHAR with
// Oracle's rules. The text itself changes only where the grammar differs:
// - names: unquoted names fold to lower case on the server and to upper case in Oracle, so a
//   quoted name without lower-case letters ("NOME") is sent in lower case; SCHEMA.NAME is the
//   table NAME of the server's schema SCHEMA;
// - '' is NULL; NVL is COALESCE; MINUS is EXCEPT; DELETE t is DELETE FROM t;
// - DECODE is a CASE that matches NULL with NULL;
// - TRIM(...) yields NULL for an empty result; SUBSTR, REPLACE, TRUNC, TO_DATE, TO_CHAR and
//   TO_NUMBER call the engine's own functions;
// - SYSDATE is the server's clock, one instant per statement; USER the session's user;
// - seq.NEXTVAL is nextval('seq');
// - in table definitions NUMBER, VARCHAR2 and DATE (to the second) are the server's types; a
//   VARCHAR2 column takes the Portuguese collation kServerTextCollation, so that ORDER BY sorts
//   it as the file engine does.
// Binds :NAME become $1, $2, ... in order of first appearance.
//
// Stored routines are functions of the server (see pg_routines.h): OWNER.NAME is the function
// NAME of the schema OWNER, OWNER.PACKAGE.NAME the function PACKAGE$NAME of the schema OWNER
// (Oracle's packages have no counterpart on the server). A call with parentheses needs no
// knowledge of the routines; one without (OWNER.PKG.GET_X) is told from a column by the
// context's isRoutine, and gets its parentheses. A bind standing alone as a routine's argument
// is sent untyped, so that the server reads it as the parameter's type.
// BEGIN ... END; is a Block: its statements, a procedure call being SELECT routine(...).
#pragma once

#include "translator.h"

#include <string>
#include <string_view>

namespace vorna::engine {

// The collation of the server's text columns (ICU, shipped with Debian's PostgreSQL).
inline constexpr const char* kServerTextCollation = "pt-BR-x-icu";

// `positionalBinds`: :1, :2 ... are $1, $2 ... as written (routine bodies).
Translation translatePostgres(std::string_view oracleText, const DialectContext& context = {},
                              bool positionalBinds = false);

// The server's name of a routine: "VORNA.PKG_VORNA.GET_EMPRESA" -> "VORNA.PKG_VORNA$GET_EMPRESA".
std::string pgRoutineName(const std::string& upperQualifiedName);

} // namespace vorna::engine
