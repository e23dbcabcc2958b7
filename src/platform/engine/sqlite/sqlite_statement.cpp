/*
 * Runs a translated program on a session's SQLite handle through SqliteStatement, whose State
 * holds the prepared statement, the stored binds for non-SQL kinds and whether this statement owns
 * a transaction. A plain SQL program borrows the program's cached sqlite3_stmt when no other
 * statement holds it; otherwise it prepares a private copy, and release() hands a borrowed one
 * back reset and cleared. step() drives SQL through sqlite3_step, first opening BEGIN IMMEDIATE
 * when the program writes while reading outside a transaction, and that transaction ends at the
 * last row, on error, on reset, on a rebind or on destruction. Blocks, SET ROLE and CREATE
 * SEQUENCE run whole on the first step and yield no rows; a block's steps run as nested Statements
 * inside a BlockScope, so they all stay or all go.
 */
#include "sqlite_statement.h"

#include "platform/engine/error.h"
#include "platform/engine/password_hash.h"
#include "session.h"
#include "sqlite_values.h"
#include "statement_handle.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace vorna::engine {

namespace {

// Upper-cases ASCII letters only and drops one leading colon, so "foo", "Foo" and ":foo" all give
// "FOO"; bind names are compared in this form.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (!out.empty() && out[0] == ':')
        out.erase(0, 1);
    return out;
}

// The order of the tests matters: "DATETIME" matches DateTime first, "VARCHAR2" is Text through
// CHAR, "INTEGER" is Integer, and "NUMBER(10,2)" is Float. A null declared type, as SQLite gives
// for an expression column, is Unknown.
ColumnKind kindOfDeclaredType(const char* decl) {
    if (!decl)
        return ColumnKind::Unknown;
    std::string d = upper(decl);
    if (d.rfind("DATE", 0) == 0 || d.rfind("TIMESTAMP", 0) == 0)
        return ColumnKind::DateTime;
    if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos ||
        d.find("CLOB") != std::string::npos)
        return ColumnKind::Text;
    if (d.rfind("INT", 0) == 0)
        return ColumnKind::Integer;
    if (d.rfind("NUMBER", 0) == 0 || d.rfind("NUMERIC", 0) == 0 || d.rfind("FLOAT", 0) == 0 ||
        d.rfind("REAL", 0) == 0 || d.rfind("DOUBLE", 0) == 0 || d.rfind("DECIMAL", 0) == 0)
        return ColumnKind::Float;
    return ColumnKind::Unknown;
}

// Gives a NULL read from a column the type its declared kind implies; Unknown yields a NULL of
// type Null.
ValueType valueTypeOf(ColumnKind k) {
    switch (k) {
    case ColumnKind::Integer:
        return ValueType::Integer;
    case ColumnKind::Float:
        return ValueType::Float;
    case ColumnKind::Text:
        return ValueType::Text;
    case ColumnKind::DateTime:
        return ValueType::DateTime;
    default:
        return ValueType::Null;
    }
}

// Checks a role's password against the salted hash kept in the catalog. The password itself
// never appears in any message.
void setRole(Session* s, const Translation& t) {
    // No row leaves hash empty, which is reported as a missing role rather than as a failed
    // password.
    sqlite3* db = s->db();
    StatementHandle st =
        prepareStatement(db, "SELECT SALT, PASSWORD_HASH FROM VORNA_ENGINE_ROLE WHERE NAME = ?1");
    sqlite3_bind_text(st.get(), 1, t.role.c_str(), -1, SQLITE_TRANSIENT);
    std::string salt, hash;
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        salt = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        hash = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
    } else if (rc != SQLITE_DONE) {
        throwSqliteError(db, rc);
    }
    st.reset();
    if (hash.empty())
        throw Error("role " + t.role + " does not exist");
    // The stored hash must equal passwordHash(salt, password) exactly; only on success is the role
    // recorded in the session under "ROLE".
    if (passwordHash(salt, t.password) != hash)
        throw Error("missing or invalid password for role " + t.role);
    s->values["ROLE"] = Value(t.role);
}

void execOrThrow(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(db, rc);
}

// Ignores SQLite's result, because it runs while another error is already being reported or from a
// destructor.
void rollbackQuietly(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr); // the first error is the one to report
}

// Whether a routine's body may change the database (then its block takes the write lock first).
bool mayWrite(const std::string& body) {
    // This is a substring search, so a listed word anywhere in the body counts, including inside a
    // longer name; a match that is no real write only means the write lock is taken earlier.
    const std::string text = upper(body);
    for (const char* word : {"INSERT", "UPDATE", "DELETE", "REPLACE", "NEXTVAL", "CREATE", "DROP"})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

// Makes a block all or nothing, as Oracle makes every statement: outside a transaction one of
// its own, which takes the write lock first (waiting like every write) when the block writes;
// inside the caller's, a savepoint to return to.
class BlockScope {
public:
    // own_ is true when the handle is in autocommit mode, that is, when no transaction is open
    // yet.
    BlockScope(sqlite3* db, bool writes) : db_(db), own_(sqlite3_get_autocommit(db) != 0) {
        // Inside a transaction the block gets a savepoint. Outside one, a writing block uses BEGIN
        // IMMEDIATE so the write lock is held before its first step, and a read-only block uses a
        // plain BEGIN.
        execOrThrow(db_, !own_ ? "SAVEPOINT VORNA_BLOCK" : writes ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    // Without a commit, an own transaction is rolled back. A savepoint is rolled back to and then
    // released, so the caller's transaction continues without the block's changes.
    ~BlockScope() {
        if (done_)
            return;
        if (own_) {
            rollbackQuietly(db_, "ROLLBACK");
        } else {
            rollbackQuietly(db_, "ROLLBACK TO VORNA_BLOCK");
            rollbackQuietly(db_, "RELEASE VORNA_BLOCK");
        }
    }
    void commit() {
        // done_ is set only after the commit succeeds, so a failed COMMIT or RELEASE is still
        // undone by the destructor.
        execOrThrow(db_, own_ ? "COMMIT" : "RELEASE VORNA_BLOCK");
        done_ = true;
    }
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

private:
    sqlite3* db_;
    bool own_;
    bool done_ = false;
};

} // namespace

struct SqliteStatement::State {
    Session* session = nullptr;
    std::shared_ptr<Program> program;
    // Holds at most one statement; it is the borrowed cache only when `own` is empty, which is
    // what release() checks.
    sqlite3_stmt* stmt = nullptr; // the program's cached statement, or `own`
    StatementHandle own;          // when the cached one was in use elsewhere
    // Set by the first step of a run, which binds the sysdate parameter and zeroes changes;
    // cleared by reset, rebind and clearBindings.
    bool started = false;
    // Set once a step has returned no row or thrown; later steps return false until the statement
    // is rewound.
    bool done = false;
    bool ownsTransaction = false; // begun by this statement, ended when it ends
    // For SQL, this is the row count of the last run that reached SQLITE_DONE. For a block, it is
    // the sum of its SQL steps' run() results.
    std::int64_t changes = 0;
    std::map<std::string, Value> binds; // for blocks, which bind their steps at run time
    // Filled lazily by columnKind on its first call.
    std::vector<ColumnKind> kinds;

    ~State() {
        try {
            // A statement dropped before its last row still commits the transaction it began.
            finishTransaction();
        } catch (...) {
            // Nobody to tell from a destructor: the transaction was rolled back.
        }
        release();
    }

    // Ends the transaction this statement began: committed when it ran to its end (or the
    // caller stopped reading), rolled back after an error. A failed commit is an error.
    void finishTransaction(bool failed = false) {
        // The flag is cleared before anything can throw, so a failed commit is never attempted a
        // second time by the destructor.
        if (!ownsTransaction)
            return;
        ownsTransaction = false;
        sqlite3* db = session->db();
        // Rewinds the statement so it is not left mid-run when the transaction ends.
        if (stmt)
            sqlite3_reset(stmt);
        if (sqlite3_get_autocommit(db))
            return; // already ended by SQLite after an error
        if (failed) {
            rollbackQuietly(db, "ROLLBACK");
            return;
        }
        const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // The message is copied before ROLLBACK can replace it; rc & 0xff reduces an extended
            // result code to its primary code.
            const std::string message = sqlite3_errmsg(db);
            rollbackQuietly(db, "ROLLBACK");
            throw Error(message, rc & 0xff);
        }
    }

    // A private copy is finalized. The borrowed cache is reset, has its bindings cleared and is
    // marked free for the next statement of the program.
    void release() {
        if (!stmt)
            return;
        if (own) {
            own.reset();
        } else {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            program->inUse = false;
        }
        stmt = nullptr;
    }

    const Translation& tr() const { return program->translation; }

    void acquire() {
        // Non-SQL kinds never get an sqlite3_stmt, so stmt stays null and the column calls report
        // no columns.
        if (tr().kind != Translation::Kind::Sql)
            return;
        // Three cases: a free cached statement is borrowed; with no cache, the new one becomes the
        // cache and is borrowed; with the cache busy, for example two open cursors on one program,
        // the second one gets its own copy.
        if (program->cached && !program->inUse) {
            stmt = program->cached.get();
            program->inUse = true;
            return;
        }
        StatementHandle st = prepareStatement(session->db(), tr().sql.c_str());
        stmt = st.get();
        if (!program->cached) {
            program->cached = std::move(st);
            program->inUse = true;
        } else {
            own = std::move(st);
        }
    }

    int index(std::string_view name) const {
        // SQLite keeps the colon in parameter names, so any leading colon is stripped and then
        // added back. An index of 0 means no such parameter or no statement.
        const std::string key = ":" + upper(name);
        return stmt ? sqlite3_bind_parameter_index(stmt, key.c_str()) : 0;
    }

    // The procedure's body; throws when the name is no procedure.
    std::string procedureBody(const std::string& name) const {
        // Looks the name up in the routine catalog. No row leaves kind empty and is reported as
        // missing; a NULL body becomes empty text.
        sqlite3* db = session->db();
        StatementHandle q =
            prepareStatement(db, "SELECT KIND, BODY FROM VORNA_ENGINE_ROUTINE WHERE NAME = ?1");
        std::string kind, body;
        sqlite3_bind_text(q.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(q.get());
        if (rc == SQLITE_ROW) {
            kind = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
            const unsigned char* b = sqlite3_column_text(q.get(), 1);
            body = b ? reinterpret_cast<const char*>(b) : "";
        } else if (rc != SQLITE_DONE) {
            throwSqliteError(db, rc);
        }
        if (kind.empty())
            throw Error("procedure " + name + " does not exist");
        if (kind != "PROCEDURE")
            throw Error(name + " is a function, not a procedure");
        return body;
    }

    void runBlock() {
        const auto& steps = tr().steps;
        // The first pass loads every body before the scope opens, so a missing procedure fails
        // before any transaction and the lock choice is known. A step without a routine is plain
        // SQL and always counts as writing.
        std::vector<std::string> bodies(steps.size());
        bool writes = false;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].routine.empty()) {
                writes = true;
                continue;
            }
            bodies[i] = procedureBody(steps[i].routine);
            writes = writes || mayWrite(bodies[i]);
        }
        BlockScope scope(session->db(), writes);
        for (size_t i = 0; i < steps.size(); ++i) {
            const auto& step = steps[i];
            // Passes only the block binds this step's statement holds, because bind throws on a
            // name the statement lacks.
            auto bindInto = [&](Statement& st) {
                for (const auto& [name, value] : binds)
                    if (st.hasParameter(name))
                        st.bind(name, value);
            };
            if (step.routine.empty()) {
                auto prog = std::make_shared<Program>(std::string(), *step.argsOrSql);
                Statement st(session, prog);
                bindInto(st);
                changes += st.run();
                continue;
            }
            std::vector<Value> args;
            // A routine's arguments are the columns of the first row of its argument query, in
            // order; no row means the routine gets no arguments.
            if (step.argsOrSql) {
                auto prog = std::make_shared<Program>(std::string(), *step.argsOrSql);
                Statement st(session, prog);
                bindInto(st);
                if (st.step())
                    for (int k = 0; k < st.columnCount(); ++k)
                        args.push_back(st.column(k));
            }
            // An error from any step leaves the loop, and the scope's destructor undoes every step
            // run so far.
            session->runProcedureBody(step.routine, bodies[i], args);
        }
        // Reached only when every step has succeeded.
        scope.commit();
    }

    void runOther() {
        const Translation& t = tr();
        switch (t.kind) {
        case Translation::Kind::Block:
            runBlock();
            break;
        case Translation::Kind::SetRole:
            setRole(session, t);
            break;
        case Translation::Kind::CreateSequence: {
            sqlite3* db = session->db();
            StatementHandle q =
                prepareStatement(db, "INSERT INTO VORNA_ENGINE_SEQUENCE(NAME, "
                                     "LAST_VALUE, INCREMENT_BY) VALUES (?1, ?2, ?3)");
            if (t.incrementBy == 0) {
                throw Error("ORA-04002: INCREMENT deve ser um inteiro diferente de zero em: " +
                            program->oracleText);
            }
            // Stores START WITH minus INCREMENT BY: START WITH 10 INCREMENT BY 5 stores 5, and
            // START WITH 1 INCREMENT BY -1 stores 2.
            std::int64_t last = 0; // the value before the first, kept until NEXTVAL
            // Subtracting can overflow, for example the lowest int64 as start with an increment of
            // 1, and that is reported instead of being stored wrapped.
            if (__builtin_sub_overflow(t.startWith, t.incrementBy, &last)) {
                throw Error("CREATE SEQUENCE: START WITH " + std::to_string(t.startWith) +
                            " INCREMENT BY " + std::to_string(t.incrementBy) +
                            " leaves no room for the first number in: " + program->oracleText);
            }
            sqlite3_bind_text(q.get(), 1, t.sequence.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(q.get(), 2, last);
            sqlite3_bind_int64(q.get(), 3, t.incrementBy);
            const int rc = sqlite3_step(q.get());
            // Only the taken name is "already exists"; any other failure is told as it is.
            if (rc == SQLITE_CONSTRAINT)
                throw Error("sequence " + t.sequence + " already exists", rc);
            if (rc != SQLITE_DONE)
                throwSqliteError(db, rc);
            break;
        }
        default:
            break;
        }
    }
};

// The engine-neutral Statement built on a session is a SqliteStatement wrapped as its backend.
Statement::Statement(Session* session, std::shared_ptr<Program> program)
    : Statement(std::make_unique<SqliteStatement>(session, std::move(program))) {}

SqliteStatement::SqliteStatement(Session* session, std::shared_ptr<Program> program)
    : s_(std::make_unique<State>()) {
    s_->session = session;
    s_->program = std::move(program);
    // Prepares at construction, so an SQL error surfaces before any bind.
    s_->acquire();
}

SqliteStatement::~SqliteStatement() = default;

void SqliteStatement::bind(std::string_view name, const Value& value) {
    const std::string key = upper(name);
    // Non-SQL kinds check the name against the translation's bind list and keep the value until
    // the program runs.
    if (s_->tr().kind != Translation::Kind::Sql) {
        if (std::find(s_->tr().binds.begin(), s_->tr().binds.end(), key) == s_->tr().binds.end())
            throw Error("the statement has no parameter :" + key);
        s_->binds[key] = value;
        return;
    }
    const int i = s_->index(key);
    // The sysdate parameter is filled by step(), so callers may not bind it.
    if (i == 0 || key == kSysdateBind)
        throw Error("the statement has no parameter :" + key);
    // Rebinding after stepping ends any transaction this statement began, committing it, and
    // rewinds. sqlite3_reset keeps the other bindings, so only this value changes.
    if (s_->started) {
        s_->finishTransaction();
        sqlite3_reset(s_->stmt);
        s_->started = false;
        s_->done = false;
    }
    bindValue(s_->stmt, i, value);
}

// Answers from the translation's bind list rather than from SQLite, so it also works for blocks,
// which have no sqlite3_stmt.
bool SqliteStatement::hasParameter(std::string_view name) const {
    const std::string key = upper(name);
    if (key == kSysdateBind)
        return false;
    const auto& b = s_->tr().binds;
    return std::find(b.begin(), b.end(), key) != b.end();
}

std::vector<std::string> SqliteStatement::parameterNames() const {
    std::vector<std::string> names;
    for (const auto& b : s_->tr().binds)
        if (b != kSysdateBind)
            names.push_back(b);
    return names;
}

// Clears both the stored block binds and SQLite's bindings, and commits any transaction this
// statement began.
void SqliteStatement::clearBindings() {
    s_->binds.clear();
    s_->finishTransaction();
    if (s_->stmt) {
        sqlite3_reset(s_->stmt);
        sqlite3_clear_bindings(s_->stmt);
        s_->started = false;
        s_->done = false;
    }
}

bool SqliteStatement::step() {
    if (s_->done)
        return false;
    // done is set before running, so a program that throws is not run again by a second step().
    if (s_->tr().kind != Translation::Kind::Sql) {
        s_->done = true;
        s_->started = true;
        s_->runOther();
        return false;
    }
    sqlite3* db = s_->session->db();
    if (!s_->started) {
        if (s_->program->writesWhileReading && sqlite3_get_autocommit(db)) {
            // Taken before the first row: a read transaction cannot wait for the write lock.
            const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                throwSqliteError(db, rc);
            s_->ownsTransaction = true;
        }
        // Bound at the start of each run, so every rerun sees the session's sysdate as it is then.
        const int i = s_->index(kSysdateBind);
        if (i > 0)
            bindValue(s_->stmt, i, Value(s_->session->sysdate()));
        s_->started = true;
        s_->changes = 0;
    }
    const int rc = sqlite3_step(s_->stmt);
    if (rc == SQLITE_ROW)
        return true;
    s_->done = true;
    if (rc == SQLITE_DONE) {
        // Counts the rows changed by the most recent finished INSERT, UPDATE or DELETE on this
        // handle.
        s_->changes = sqlite3_changes64(db);
        s_->finishTransaction();
        return false;
    }
    // The message is copied before the reset and the rollback can overwrite it.
    const std::string message = sqlite3_errmsg(db);
    sqlite3_reset(s_->stmt);
    s_->finishTransaction(true);
    throw Error(message, rc & 0xff);
}

void SqliteStatement::reset() {
    // Commits a transaction this statement began; the bindings survive the rewind.
    s_->finishTransaction();
    if (s_->stmt)
        sqlite3_reset(s_->stmt);
    s_->started = false;
    s_->done = false;
}

int SqliteStatement::columnCount() const {
    return s_->stmt ? sqlite3_column_count(s_->stmt) : 0;
}

std::string SqliteStatement::columnName(int index) const {
    const char* n = s_->stmt ? sqlite3_column_name(s_->stmt, index) : nullptr;
    return n ? n : "";
}

// The index must be below columnCount(). Declared types are read for every column on the first
// call and reused after that.
ColumnKind SqliteStatement::columnKind(int index) const {
    if (!s_->stmt)
        return ColumnKind::Unknown;
    if (s_->kinds.empty()) {
        const int n = sqlite3_column_count(s_->stmt);
        s_->kinds.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            s_->kinds[static_cast<size_t>(i)] =
                kindOfDeclaredType(sqlite3_column_decltype(s_->stmt, i));
    }
    return s_->kinds[static_cast<size_t>(index)];
}

bool SqliteStatement::columnIsNull(int index) const {
    return sqlite3_column_type(s_->stmt, index) == SQLITE_NULL;
}

Value SqliteStatement::column(int index) const {
    sqlite3_stmt* st = s_->stmt;
    const ColumnKind kind = columnKind(index);
    // SQLite's storage class decides the result, so an integer stored in a Float column comes back
    // as Integer. Text that fits the 19-character timestamp shape in a DateTime or Unknown column
    // becomes a DateTime; a DateTime column also accepts a 10-character date; anything else stays
    // text.
    switch (sqlite3_column_type(st, index)) {
    case SQLITE_NULL:
        return Value::null(valueTypeOf(kind));
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(st, index)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(st, index));
    default: {
        const auto* t = sqlite3_column_text(st, index);
        const int n = sqlite3_column_bytes(st, index);
        if ((kind == ColumnKind::DateTime || kind == ColumnKind::Unknown) && looksLikeDate(t, n))
            if (auto d = DateTime::parse(
                    std::string_view(reinterpret_cast<const char*>(t), static_cast<size_t>(n))))
                return Value(*d);
        if (kind == ColumnKind::DateTime && n == 10)
            if (auto d = DateTime::parse(std::string_view(reinterpret_cast<const char*>(t), 10)))
                return Value(*d);
        return Value(std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)));
    }
    }
}

std::int64_t SqliteStatement::changes() const {
    // Zero until a run has reached its end.
    return s_->changes;
}
const std::string& SqliteStatement::oracleText() const {
    return s_->program->oracleText;
}

} // namespace vorna::engine
