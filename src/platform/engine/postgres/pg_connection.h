// A connection of the server engine: one libpq PGconn, opened from a connection URI (the
// password comes from ~/.pgpass or PGPASSWORD, never from the URI's caller) or adopted from a
// host without taking ownership.
//
// Where the server differs by nature from the embedded engine: writers lock rows, not the
// database, so begin() takes no lock and a write waits (at most the busy timeout, 5 s) only
// for another session's uncommitted change to the same rows; a failed statement inside a
// transaction returns to a savepoint taken before it, so the transaction goes on as in Oracle.
#pragma once

#include "platform/engine/connection.h"

#include <map>
#include <memory>
#include <set>
#include <string>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace vorna::engine {

struct Translation;

class PgConnection final : public Connection {
public:
    PgConnection(PGconn* conn, bool owned);
    ~PgConnection() override;

    EngineKind kind() const override { return EngineKind::Postgres; }
    void* nativeHandle() const override { return conn_; }
    bool ownsHandle() const override { return owned_; }

    Statement prepare(std::string_view oracleText) override;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    void setUser(const std::string& user) override;
    std::string user() const override { return user_; }
    void setBusyTimeoutMs(int ms) override;

    // Runs a text of the server's own dialect without binds; throws on failure.
    void exec(const std::string& sql);

    // The translation of an Oracle text for this connection's database (which names are
    // routines decides how a name without parentheses reads).
    std::shared_ptr<const Translation> translation(std::string_view oracleText);
    bool isRoutine(const std::string& upperName);
    // Reads the routines again (after one was created); true when they changed.
    bool reloadRoutines();

private:
    PGconn* conn_;
    bool owned_;
    std::string user_;
    bool routinesLoaded_ = false;
    std::set<std::string> routines_;
    std::string routinesKey_; // part of the key of the translations kept for the process
};

// The server's error for a failed result, as an engine error (a lock wait that ran out is
// "database is locked", busy like the embedded engine's).
[[noreturn]] void throwPgError(PGconn* conn, const PGresult* result);

} // namespace vorna::engine
