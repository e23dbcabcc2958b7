// A connection that speaks the Oracle dialect of the host, whatever engine runs below it.
//
// Statements are sent as Oracle texts; each engine translates them on tokens and caches the
// result. The embedded engine (one SQLite file holds the whole host database) either opens the
// file itself or adopts a sqlite3* opened elsewhere without taking ownership; the server engine
// (PostgreSQL, see pg_connection.h) does the same with a libpq connection.
#pragma once

#include "error.h"
#include "statement.h"
#include "value.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
typedef struct pg_conn PGconn;

namespace vorna::engine {

using Binds = std::vector<std::pair<std::string, Value>>;

enum class EngineKind { Sqlite, Postgres };

class Connection {
public:
    // Opens (and creates, when `create`) a database file of the embedded engine.
    static std::unique_ptr<Connection> open(const std::string& path, bool create = true);
    // Opens an existing file only to read it, also where its folder cannot be written (where
    // the write-ahead log's files cannot be created); every write then fails.
    static std::unique_ptr<Connection> openReadOnly(const std::string& path);
    // Adopts a handle opened elsewhere; the handle is prepared for the dialect (idempotent)
    // and never closed by this object.
    static std::unique_ptr<Connection> adopt(sqlite3* handle);

    // Makes a plain handle understand the dialect: functions, routines, sequences, WAL mode,
    // busy timeout, case-sensitive LIKE. Safe to call any number of times.
    static void prepareDialect(sqlite3* handle);

    // Connects to a PostgreSQL server from a libpq connection URI (postgresql://...); the
    // password comes from ~/.pgpass or PGPASSWORD.
    static std::unique_ptr<Connection> openServer(const std::string& uri);
    // Adopts a server connection opened elsewhere (its session settings are made the
    // dialect's); never closed by this object.
    static std::unique_ptr<Connection> adoptServer(PGconn* handle);
    static bool isServerUri(std::string_view text);
    // Whether a server URI carries a password (which belongs in ~/.pgpass or PGPASSWORD).
    static bool serverUriHasPassword(const std::string& uri);
    // Whether a text starts as a libpq key=value connection string ("host=db dbname=vorna ..."),
    // which names a server by another form than the URI and may carry a password.
    static bool looksLikeConnectionString(std::string_view text);
    // The names of the keys libpq reads in such a string, in its order of keys (never a value);
    // empty when libpq cannot read it.
    static std::vector<std::string> connectionStringKeys(const std::string& text);

    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual EngineKind kind() const = 0;
    // The engine's own handle (a sqlite3*, a PGconn*), for handing the session over.
    virtual void* nativeHandle() const = 0;
    // The SQLite handle; nullptr on another engine.
    sqlite3* handle() const;
    virtual bool ownsHandle() const = 0;

    // A statement ready to bind and run. Prepared statements are cached per connection.
    virtual Statement prepare(std::string_view oracleText) = 0;

    // Runs a statement that returns no rows; returns the number of rows it changed.
    std::int64_t execute(std::string_view oracleText, const Binds& binds = {});
    // Runs a query and returns the first column of the first row, or a NULL.
    Value queryValue(std::string_view oracleText, const Binds& binds = {});

    // Transactions. begin() takes the write lock at once where the engine has one, waiting at
    // most the busy timeout for another writer, then failing with "database is locked".
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // The database user that USER returns for this session.
    virtual void setUser(const std::string& user) = 0;
    virtual std::string user() const = 0;

    // How long a statement waits for a lock held by another session before failing.
    virtual void setBusyTimeoutMs(int ms) = 0;

    // The statement text the embedded engine hands to SQLite for an Oracle text (for
    // diagnostics and for the benchmarks that compare against the raw engine).
    static std::string translate(std::string_view oracleText);

protected:
    Connection() = default;
};

} // namespace vorna::engine
