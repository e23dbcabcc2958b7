/*
 * Session keeps the dialect's state for one sqlite3 handle and is found through a process-wide map
 * keyed by that handle. forHandle creates the Session on the first call, configures the handle,
 * registers the SQL functions and loads the routine catalog. program() translates Oracle text once
 * and caches the result, and forgetPrograms drops that cache. Stored routines read their bodies
 * from the catalog and run through runFunctionBody or runProcedureBody, where RoutineDepth limits
 * how deep calls may nest.
 */
#include "session.h"

#include "functions.h"
#include "platform/engine/error.h"
#include "platform/engine/portuguese_collation.h"
#include "platform/engine/statement.h"

#include <sqlite3.h>

#include <mutex>

namespace vorna::engine {

namespace {

// Every access to the registry in this file takes this mutex: lookup, insertion and the erase in
// the destructor.
std::mutex registryMutex;
std::unordered_map<sqlite3*, Session*>& registry() {
    static std::unordered_map<sqlite3*, Session*> map;
    return map;
}

// Past this size program() tries to evict entries, but it keeps any that are still in use, so the
// map can grow beyond the limit.
constexpr size_t kProgramCacheLimit = 512;

} // namespace

// The initializer reads this->translation because `translated` has already been moved into it, and
// members are initialized in declaration order.
Program::Program(std::string text, Translation translated)
    : oracleText(std::move(text)), translation(std::move(translated)),
      writesWhileReading(this->translation.kind == Translation::Kind::Sql &&
                         this->translation.sql.find("VORNA_NEXTVAL") != std::string::npos) {}

void throwSqliteError(sqlite3* db, int rc) {
    // With a handle, the message is that handle's last error; without one, it is the generic text
    // for rc. The mask keeps only the primary result code.
    throw Error(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc & 0xff);
}

void bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.type()) {
    case ValueType::Integer:
        sqlite3_bind_int64(stmt, index, value.toInt());
        return;
    case ValueType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    // Types other than integer and float, dates among them, are bound as their text form.
    default: {
        const std::string s = value.toText();
        if (s.empty())
            sqlite3_bind_null(stmt, index); // Oracle: the empty text is NULL
        else
            sqlite3_bind_text(stmt, index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    }
}

Session::Session(sqlite3* db) : db_(db) {}

// Erasing the entry stops find() from returning a pointer to a destroyed Session.
Session::~Session() {
    std::lock_guard lock(registryMutex);
    registry().erase(db_);
}

Session* Session::find(sqlite3* db) {
    std::lock_guard lock(registryMutex);
    auto it = registry().find(db);
    return it == registry().end() ? nullptr : it->second;
}

Session* Session::forHandle(sqlite3* db) {
    if (!db)
        throw Error("no database handle");
    if (Session* s = find(db))
        return s;
    auto* s = new Session(db);
    {
        std::lock_guard lock(registryMutex);
        registry()[db] = s;
    }
    // This setup runs only when the handle is first seen, because later calls return early from
    // find().
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // A double-quoted name is always a name: an unknown column must fail, not become a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    // Primary codes only, to match the mask applied in throwSqliteError.
    sqlite3_extended_result_codes(db, 0);
    registerPortugueseCollation(db);
    registerDialectFunctions(db, s); // from here on SQLite owns `s`
    s->reloadRoutines();
    return s;
}

// The key is the exact text, so the same statement with different spacing gets its own entry.
std::shared_ptr<Program> Session::program(std::string_view oracleText) {
    std::string key(oracleText);
    auto it = programs_.find(key);
    if (it != programs_.end())
        return it->second;
    DialectContext ctx{[this](const std::string& name) { return isRoutine(name); }};
    auto p = std::make_shared<Program>(key, translate(oracleText, ctx));
    // An entry is removed only when no statement is using it and the map holds its only reference.
    // For example, with 512 entries all held by statements, nothing is erased and the map reaches
    // 513.
    if (programs_.size() >= kProgramCacheLimit) {
        for (auto i = programs_.begin(); i != programs_.end();) {
            if (!i->second->inUse && i->second.use_count() == 1)
                i = programs_.erase(i);
            else
                ++i;
        }
    }
    programs_.emplace(std::move(key), p);
    return p;
}

void Session::forgetPrograms() {
    sysdateOffset_.reset();
    routineBody_.reset();
    functionPrograms_.clear();
    for (auto& [text, p] : programs_)
        if (!p->inUse)
            p->cached.reset(); // one in use goes with its last statement
    programs_.clear();
}

// A name missing from the set forces a reload, so a routine created since the last load is found.
// The cost is that every unknown name means one catalog read.
bool Session::isRoutine(const std::string& upperName) {
    if (!routinesLoaded_ || !routines_.count(upperName))
        reloadRoutines();
    return routines_.count(upperName) > 0;
}

void Session::reloadRoutines() {
    routinesLoaded_ = false;
    StatementHandle st;
    const int prepared =
        tryPrepareStatement(db_, "SELECT NAME, KIND, PARAM_COUNT FROM VORNA_ENGINE_ROUTINE", st);
    // routinesLoaded_ stays false here, so the next isRoutine call tries again.
    if (prepared == SQLITE_ERROR)
        return; // no catalog yet
    if (prepared != SQLITE_OK)
        throwSqliteError(db_, prepared);
    std::set<std::string> names;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
        // routines_ still holds the previous load at this point, so only functions new to this
        // session are registered.
        if (kind == "FUNCTION" && !routines_.count(name))
            registerRoutineFunction(db_, this, name.c_str(), sqlite3_column_int(st.get(), 2));
        names.insert(std::move(name));
    }
    if (rc != SQLITE_DONE)
        throwSqliteError(db_, rc); // a half-read list would make routine calls unknown names
    // The set is replaced as a whole, so a routine dropped from the catalog disappears from it.
    routines_ = std::move(names);
    routinesLoaded_ = true;
}

DateTime Session::sysdate() {
    std::int64_t offset = 0;
    // Without the catalog yet there is no offset; preparing is tried again next time.
    if (!sysdateOffset_) {
        const int rc = tryPrepareStatement(
            db_, "SELECT VALUE FROM VORNA_ENGINE_SETTING WHERE NAME = 'SYSDATE_OFFSET_SECONDS'",
            sysdateOffset_);
        if (rc != SQLITE_OK && rc != SQLITE_ERROR)
            throwSqliteError(db_, rc);
    }
    if (sysdateOffset_) {
        const int rc = sqlite3_step(sysdateOffset_.get());
        if (rc == SQLITE_ROW)
            offset = sqlite3_column_int64(sysdateOffset_.get(), 0);
        // Resetting lets the next call read the setting again, so a changed offset takes effect.
        // An offset of 3600 puts the clock one hour ahead.
        sqlite3_reset(sysdateOffset_.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throwSqliteError(db_, rc); // a clock silently unshifted would date rows wrongly
    }
    return DateTime::fromSecondsSinceEpoch(DateTime::nowLocal().secondsSinceEpoch() + offset);
}

// Counts the routines running on the session, one level per object.
class RoutineDepth {
public:
    // The check comes before the increment, so 64 nested calls succeed and the 65th throws. The
    // destructor undoes the increment even when the body throws.
    RoutineDepth(Session& session, const std::string& name) : session_(session) {
        if (session_.routineDepth_ >= Session::kMaxRoutineDepth)
            throw Error("routine " + name + ": calls nested more than " +
                        std::to_string(Session::kMaxRoutineDepth) +
                        " deep (a routine that calls itself without end?)");
        ++session_.routineDepth_;
    }
    ~RoutineDepth() { --session_.routineDepth_; }
    RoutineDepth(const RoutineDepth&) = delete;
    RoutineDepth& operator=(const RoutineDepth&) = delete;

private:
    Session& session_;
};

namespace {
// Arguments bind to :1..:n, but only to parameters the statement actually uses; any extra values
// are ignored.
void bindArgs(Statement& st, const std::vector<Value>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string name = std::to_string(i + 1);
        if (st.hasParameter(name))
            st.bind(name, args[i]);
    }
}
} // namespace

std::shared_ptr<Program> Session::functionProgram(const std::string& upperName) {
    if (!routineBody_) {
        const int prepared = tryPrepareStatement(
            db_, "SELECT BODY FROM VORNA_ENGINE_ROUTINE WHERE NAME = ?1", routineBody_);
        if (prepared == SQLITE_ERROR)
            return nullptr; // no catalog yet
        if (prepared != SQLITE_OK)
            throwSqliteError(db_, prepared);
    }
    sqlite3_stmt* const st = routineBody_.get();
    // This guard runs on every exit, a throw included. The bind below is SQLITE_STATIC and points
    // into upperName, so it must be cleared before this call returns.
    struct Reset {
        sqlite3_stmt* st;
        ~Reset() {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } reset{st};
    sqlite3_bind_text(st, 1, upperName.data(), static_cast<int>(upperName.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            throwSqliteError(db_, rc);
        return nullptr;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // A NULL body gives an empty view and is treated the same as no function.
    const std::string_view body(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    if (body.empty())
        return nullptr;
    // The map entry is shared with programs_, so an unchanged text reuses its translation; a
    // changed body is translated again through program().
    std::shared_ptr<Program>& known = functionPrograms_[upperName];
    if (!known || known->oracleText != body)
        known = program(body);
    return known;
}

Value Session::runFunctionBody(const std::string& name, std::shared_ptr<Program> body,
                               const std::vector<Value>& args) {
    RoutineDepth depth(*this, name);
    Statement st(this, std::move(body));
    bindArgs(st, args);
    // Only the first column of the first row is read; no row gives a NULL value.
    if (!st.step())
        return Value();
    Value value = st.column(0);
    st.reset();
    return value;
}

void Session::runProcedureBody(const std::string& name, const std::string& body,
                               const std::vector<Value>& args) {
    RoutineDepth depth(*this, name);
    // Statements separated by ';' outside literals: split on tokens.
    const auto tokens = tokenize(body);
    size_t start = 0;
    // The loop runs up to i == tokens.size() so that a last statement with no closing ';' still
    // runs. The check i > start skips empty pieces such as "A;;B".
    for (size_t i = 0; i <= tokens.size(); ++i) {
        if (i < tokens.size() && !tokens[i].isPunct(';'))
            continue;
        if (i > start) {
            Statement st(this, program(joinTokens(tokens, start, i)));
            bindArgs(st, args);
            st.run();
        }
        start = i + 1;
    }
}

} // namespace vorna::engine
