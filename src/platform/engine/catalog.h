// Objects of the host database that SQLite has no notion of, kept in tables of the database
// itself so that every connection sees them, whoever opened the file:
//   VORNA_ENGINE_SEQUENCE (NAME, LAST_VALUE, INCREMENT_BY)   sequences, e.g.
//   VORNA_FIS.SQ_PARAMETROS_IBS VORNA_ENGINE_ROUTINE  (NAME, KIND, PARAM_COUNT, BODY)    stored
//   functions and procedures VORNA_ENGINE_ROLE     (NAME, SALT, PASSWORD_HASH)        roles for SET
//   ROLE ... IDENTIFIED BY VORNA_ENGINE_SETTING  (NAME, VALUE)                      e.g.
//   SYSDATE_OFFSET_SECONDS
//
// Routine bodies are Oracle-dialect texts run by the engine on the caller's connection with
// the arguments bound as :1, :2, ...
//   FUNCTION:  one SELECT whose first column of the first row is the result (NULL when no row),
//              e.g. "SELECT VORNA_SESSION_GET('EMPRESA') FROM DUAL".
//   PROCEDURE: statements separated by ';', run in order, e.g.
//              "SELECT VORNA_SESSION_SET('EMPRESA', :1) FROM DUAL".
// Built-in helpers that bodies may use: VORNA_SESSION_SET(name, value) / VORNA_SESSION_GET(name)
// keep per-connection values; RAISE_APPLICATION_ERROR(code, text) fails the statement with
// `text` as the error message, unchanged.
// Routine names are stored in upper case with their schema and package: a call of
// VORNA.PKG_VORNA.Get_Empresa (with or without parentheses) finds "VORNA.PKG_VORNA.GET_EMPRESA".
#pragma once

#include <cstdint>
#include <string>

namespace vorna::engine {

class Connection;

namespace catalog {

// Creates the catalog tables when missing (idempotent).
void install(Connection& connection);

void createSequence(Connection& connection, const std::string& name, std::int64_t startWith,
                    std::int64_t incrementBy = 1);
enum class RoutineKind { Function, Procedure };
void createRoutine(Connection& connection, const std::string& name, RoutineKind kind,
                   int paramCount, const std::string& body);
// Stores a salted hash of the password, never the password.
void createRole(Connection& connection, const std::string& name, const std::string& password);
// Shifts SYSDATE of every connection by `seconds` (to reproduce a server whose clock differs).
void setSysdateOffset(Connection& connection, std::int64_t seconds);

} // namespace catalog
} // namespace vorna::engine
