// A prepared SQLite statement with its owner: finalized when the owner goes, however the scope
// ends, so that no path can leak it or finalize it twice.
#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace vorna::engine {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept;
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Prepares `sql` on `db`; a failure throws the engine's own message (see throwSqliteError).
StatementHandle prepareStatement(sqlite3* db, const char* sql);

// Prepares `sql` on `db`; a failure leaves the handle empty and returns SQLite's result code.
int tryPrepareStatement(sqlite3* db, const char* sql, StatementHandle& out);

} // namespace vorna::engine
