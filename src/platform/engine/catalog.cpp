/*
 * Keeps the engine's catalog of sequences, routines, roles and settings, with each function first
 * checking onServer and then either using the PostgreSQL server's own objects or writing rows into
 * the embedded file's VORNA_ENGINE_* tables. On SQLite the writes use INSERT OR REPLACE, so
 * creating a name again overwrites its row. The other functions write into tables that install
 * creates, so on the embedded engine install has to have run on that file first, or their inserts
 * fail and throw.
 */
#include "catalog.h"

#include "connection.h"
#include "password_hash.h"
#include "platform/engine/postgres/pg_connection.h"
#include "platform/engine/postgres/pg_routines.h"
#include "platform/engine/postgres/pg_server_objects.h"
#include "platform/engine/sqlite/session.h"
#include "platform/engine/sqlite/statement_handle.h"

#include <sqlite3.h>

namespace vorna::engine::catalog {

namespace {

// Runs one or more ';'-separated statements through sqlite3_exec; the error text is copied into a
// std::string before sqlite3_free releases it, so the thrown Error keeps its message.
void exec(Connection& c, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(c.handle(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "catalog statement failed";
        sqlite3_free(err);
        throw Error(message);
    }
}

// The catalog is the engine's own, so it is written in SQLite's dialect directly.
void run(Connection& c, const char* sql, std::initializer_list<Value> values) {
    // Placeholders are numbered from 1, so the values fill ?1, ?2, ... in the order given.
    StatementHandle st = prepareStatement(c.handle(), sql);
    int i = 1;
    for (const Value& v : values)
        bindValue(st.get(), i++, v);
    // Anything other than SQLITE_DONE, including SQLITE_ROW, is raised as an error, so only
    // statements that return no rows fit here.
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_DONE)
        throwSqliteError(c.handle(), rc);
}

bool onServer(const Connection& c) {
    return c.kind() == EngineKind::Postgres;
}

// The server's catalog is written in the server's own dialect, through the engine's binds.
void runOnServer(Connection& c, const char* sql, const Binds& binds) {
    // Binds go by name (:N, :S, ...) through the engine's Statement, not by SQLite position.
    Statement st = c.prepare(sql);
    for (const auto& [name, value] : binds)
        st.bind(name, value);
    st.run();
}

} // namespace

void install(Connection& c) {
    // The server path runs the null-terminated list kPgServerObjects in order and returns; the
    // four CREATE TABLE IF NOT EXISTS below leave existing tables and rows alone, so repeated
    // calls do nothing.
    if (onServer(c)) {
        auto& server = static_cast<PgConnection&>(c);
        for (const char* const* sql = kPgServerObjects; *sql; ++sql)
            server.exec(*sql);
        return;
    }
    exec(c, "CREATE TABLE IF NOT EXISTS VORNA_ENGINE_SEQUENCE ("
            " NAME TEXT PRIMARY KEY, LAST_VALUE INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL "
            "DEFAULT 1);"
            "CREATE TABLE IF NOT EXISTS VORNA_ENGINE_ROUTINE ("
            " NAME TEXT PRIMARY KEY, KIND TEXT NOT NULL CHECK (KIND IN ('FUNCTION','PROCEDURE')),"
            " PARAM_COUNT INTEGER NOT NULL, BODY TEXT);"
            "CREATE TABLE IF NOT EXISTS VORNA_ENGINE_ROLE ("
            " NAME TEXT PRIMARY KEY, SALT TEXT NOT NULL, PASSWORD_HASH TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS VORNA_ENGINE_SETTING (NAME TEXT PRIMARY KEY, VALUE);");
}

void createSequence(Connection& c, const std::string& name, std::int64_t startWith,
                    std::int64_t incrementBy) {
    std::int64_t last = 0; // the number before the first, kept until NEXTVAL
    // LAST_VALUE is stored as startWith - incrementBy, e.g. START WITH 1 INCREMENT BY 1 keeps 0,
    // and 0 + 1 gives back 1. A zero increment, or a subtraction that overflows int64 (START WITH
    // the minimum and a positive step), is refused before anything is written.
    if (incrementBy == 0 || __builtin_sub_overflow(startWith, incrementBy, &last))
        throw Error("sequence " + name + ": START WITH " + std::to_string(startWith) +
                    " INCREMENT BY " + std::to_string(incrementBy) + " cannot be kept");
    if (onServer(c)) {
        // The name and numbers are put into the text of a native CREATE SEQUENCE on the server.
        c.execute("CREATE SEQUENCE " + name + " START WITH " + std::to_string(startWith) +
                  " INCREMENT BY " + std::to_string(incrementBy));
        return;
    }
    run(c,
        "INSERT OR REPLACE INTO VORNA_ENGINE_SEQUENCE(NAME, LAST_VALUE, INCREMENT_BY) "
        "VALUES (?1, ?2, ?3)",
        {Value(name), Value(last), Value(incrementBy)});
}

void createRoutine(Connection& c, const std::string& name, RoutineKind kind, int paramCount,
                   const std::string& body) {
    std::string upper = name;
    // Upper-cases ASCII letters byte by byte; the cast to unsigned char keeps std::toupper defined
    // for bytes above 127.
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (onServer(c)) {
        createServerRoutine(static_cast<PgConnection&>(c), upper, kind, paramCount, body);
        return;
    }
    run(c,
        "INSERT OR REPLACE INTO VORNA_ENGINE_ROUTINE(NAME, KIND, PARAM_COUNT, BODY) VALUES (?1, "
        "?2, ?3, ?4)",
        {Value(upper), Value(kind == RoutineKind::Function ? "FUNCTION" : "PROCEDURE"),
         Value(paramCount), Value(body)});
    // Only when a Session is attached to this handle; it reloads its routines and drops its cached
    // programs, because whether a name is a routine changes how a text is translated.
    if (Session* s = Session::find(c.handle())) {
        s->reloadRoutines();
        s->forgetPrograms(); // translations depend on which names are routines
    }
}

void createRole(Connection& c, const std::string& name, const std::string& password) {
    // A fresh salt is drawn on every call, so creating an existing role again replaces both its
    // salt and its hash.
    const std::string salt = newSalt();
    if (onServer(c)) {
        // Upsert on NAME, so an existing role gets the new salt and hash.
        runOnServer(
            c,
            "INSERT INTO VORNA_ENGINE.ROLE (NAME, SALT, PASSWORD_HASH) VALUES (:N, :S, :H) "
            "ON CONFLICT (NAME) DO UPDATE SET SALT = EXCLUDED.SALT, "
            "PASSWORD_HASH = EXCLUDED.PASSWORD_HASH",
            {{"N", Value(name)}, {"S", Value(salt)}, {"H", Value(passwordHash(salt, password))}});
        return;
    }
    run(c,
        "INSERT OR REPLACE INTO VORNA_ENGINE_ROLE(NAME, SALT, PASSWORD_HASH) VALUES (?1, ?2, ?3)",
        {Value(name), Value(salt), Value(passwordHash(salt, password))});
}

void setSysdateOffset(Connection& c, std::int64_t seconds) {
    if (onServer(c)) {
        runOnServer(c,
                    "INSERT INTO VORNA_ENGINE.SETTING (NAME, VALUE) VALUES "
                    "('SYSDATE_OFFSET_SECONDS', :V) ON CONFLICT (NAME) DO UPDATE SET VALUE = "
                    "EXCLUDED.VALUE",
                    {{"V", Value(std::to_string(seconds))}});
        return;
    }
    run(c,
        "INSERT OR REPLACE INTO VORNA_ENGINE_SETTING(NAME, VALUE) VALUES "
        "('SYSDATE_OFFSET_SECONDS', ?1)",
        {Value(seconds)});
}

} // namespace vorna::engine::catalog
