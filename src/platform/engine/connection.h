// A connection to the embedded database that speaks the Oracle dialect of the host.
//
// One SQLite file holds the whole host database. A connection either opens the file itself
// or adopts a sqlite3* opened elsewhere without taking ownership. Statements are sent as
// Oracle texts; the engine translates them on tokens and caches the prepared result.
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

namespace vorna::engine {

using Binds = std::vector<std::pair<std::string, Value>>;

class Session;

class Connection {
public:
    // Opens (and creates, when `create`) a database file, ready for the dialect.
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

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    bool ownsHandle() const { return owned_; }

    // A statement ready to bind and run. Prepared statements are cached per connection.
    Statement prepare(std::string_view oracleText);

    // Runs a statement that returns no rows; returns the number of rows it changed.
    std::int64_t execute(std::string_view oracleText, const Binds& binds = {});
    // Runs a query and returns the first column of the first row, or a NULL.
    Value queryValue(std::string_view oracleText, const Binds& binds = {});

    // Transactions. begin() takes the write lock at once (BEGIN IMMEDIATE), waiting at most the
    // busy timeout for another writer, then failing with "database is locked".
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // The database user that USER returns for this session.
    void setUser(const std::string& user);
    std::string user() const;

    // How long a statement waits for a lock held by another process before failing.
    void setBusyTimeoutMs(int ms);

    // The statement text actually handed to SQLite for an Oracle text (for diagnostics and
    // for the benchmarks that compare against the raw engine).
    static std::string translate(std::string_view oracleText);

private:
    Connection(sqlite3* db, bool owned);
    sqlite3* db_;
    bool owned_;
    Session* session_; // per-handle state shared by every Connection on the same handle
};

} // namespace vorna::engine
