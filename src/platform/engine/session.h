// Per-handle state of the dialect: the session's user and values, the translation and statement
// cache, the known routines. Shared by every Connection object on the same sqlite3 handle and
// dropped when SQLite closes the handle.
#pragma once

#include "translator.h"
#include "value.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace vorna::engine {

// A translated statement with its prepared SQLite statement (reused while nobody steps it).
class Program {
public:
    Program(std::string text, Translation translation)
        : oracleText(std::move(text)), translation(std::move(translation)) {}
    ~Program();
    const std::string oracleText;
    const Translation translation;
    sqlite3_stmt* cached = nullptr;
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

    // Runs an Oracle text on this handle with positional binds :1..:n (routine bodies).
    Value runFunctionBody(const std::string& body, const std::vector<Value>& args);
    void runProcedureBody(const std::string& body, const std::vector<Value>& args);

    explicit Session(sqlite3* db);
    ~Session();

private:
    sqlite3* db_;
    sqlite3_stmt* sysdateOffset_ = nullptr; // read once per statement execution: kept prepared
    std::unordered_map<std::string, std::shared_ptr<Program>> programs_;
    std::set<std::string> routines_;
    bool routinesLoaded_ = false;
};

// Binding and reading raw SQLite values with the dialect's rules (empty text is NULL, dates as text).
void bindValue(sqlite3_stmt* stmt, int index, const Value& value);
[[noreturn]] void throwSqliteError(sqlite3* db, int rc);

} // namespace vorna::engine
