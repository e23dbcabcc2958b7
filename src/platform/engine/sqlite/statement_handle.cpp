/*
 * Owns prepared statements through a unique_ptr whose deleter calls sqlite3_finalize;
 * prepareStatement throws on failure, while tryPrepareStatement reports SQLite's code.
 */
#include "statement_handle.h"

#include "session.h"

#include <sqlite3.h>

namespace vorna::engine {

void StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

int tryPrepareStatement(sqlite3* db, const char* sql, StatementHandle& out) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    // Also finalizes whatever out held before.
    out.reset(statement); // SQLite leaves it null on failure
    return rc;
}

StatementHandle prepareStatement(sqlite3* db, const char* sql) {
    StatementHandle statement;
    const int rc = tryPrepareStatement(db, sql, statement);
    if (rc != SQLITE_OK)
        throwSqliteError(db, rc);
    return statement;
}

} // namespace vorna::engine
