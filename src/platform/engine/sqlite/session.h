// Per-handle state of the dialect: the session's user and values, the translation and statement
// cache, the known routines. Shared by every Connection object on the same sqlite3 handle and
// dropped when SQLite closes the handle.
#pragma once

#include "platform/engine/dialect/translator.h"
#include "platform/engine/value.h"
#include "statement_handle.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace vorna::engine {

// How long a statement, the opening of a file included, waits for another connection's lock.
inline constexpr int kBusyTimeoutMs = 5000;

// A translated statement with its prepared SQLite statement (reused while nobody steps it).
class Program {
public:
    Program(std::string text, Translation translation);
    const std::string oracleText;
    const Translation translation;
    // Writes from inside a query (a sequence's NEXTVAL): run in a transaction of its own, taken
    // before the first row, so that it waits for another writer and its commit is checked.
    const bool writesWhileReading;
    StatementHandle cached;
    bool inUse = false;
};

class Session {
public:
    static Session* forHandle(sqlite3* db); // prepares the handle on first use
    static Session* find(sqlite3* db);      // nullptr when the handle was never prepared

    sqlite3* db() const { return db_; }

    std::shared_ptr<Program> program(std::string_view oracleText);
    void forgetPrograms(); // after routines change

    bool isRoutine(const std::string& upperName);
    void reloadRoutines();

    std::string user;
    std::map<std::string, Value> values; // VORNA_SESSION_SET / GET

    // Current server time: the local clock shifted by the database's offset setting.
    DateTime sysdate();

    // The translated body of a stored function, nullptr when there is none. The body is read
    // on every call (another connection may have replaced it) with a statement kept prepared;
    // its translation is reused while the text is the same.
    std::shared_ptr<Program> functionProgram(const std::string& upperName);

    // Runs an Oracle text on this handle with positional binds :1..:n (routine bodies).
    // `name` is the routine's, for the message when calls nest deeper than kMaxRoutineDepth.
    Value runFunctionBody(const std::string& name, std::shared_ptr<Program> body,
                          const std::vector<Value>& args);
    void runProcedureBody(const std::string& name, const std::string& body,
                          const std::vector<Value>& args);
    // A routine that calls itself without end would otherwise exhaust the stack.
    static constexpr int kMaxRoutineDepth = 64;

    explicit Session(sqlite3* db);
    ~Session();

private:
    sqlite3* db_;
    StatementHandle sysdateOffset_; // read once per statement execution: kept prepared
    std::unordered_map<std::string, std::shared_ptr<Program>> programs_;
    StatementHandle routineBody_; // kept prepared like sysdateOffset_
    std::unordered_map<std::string, std::shared_ptr<Program>> functionPrograms_; // by name
    std::set<std::string> routines_;
    bool routinesLoaded_ = false;
    int routineDepth_ = 0;
    friend class RoutineDepth;
};

// Binding and reading raw SQLite values with the dialect's rules (empty text is NULL, dates as
// text).
void bindValue(sqlite3_stmt* stmt, int index, const Value& value);
[[noreturn]] void throwSqliteError(sqlite3* db, int rc);

} // namespace vorna::engine
