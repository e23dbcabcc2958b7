#include "sqlite_connection.h"

#include "session.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vorna::engine {
namespace {

// The database holds the company's data and the role's password hash: a new file is readable
// by its owner only from the start. SQLite would create it as 0644 less the umask, and its
// -wal and -shm files copy the database file's mode.
void createPrivateFile(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.starts_with("file:"))
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd); // an existing file keeps the mode its owner gave it
}

} // namespace

SqliteConnection::SqliteConnection(sqlite3* db, bool owned)
    : db_(db), owned_(owned), session_(nullptr) {
    session_ = Session::forHandle(db_);
}

std::unique_ptr<Connection> Connection::open(const std::string& path, bool create) {
    if (create)
        createPrivateFile(path);
    sqlite3* db = nullptr;
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message =
            "cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw Error(message, rc);
    }
    // Switching to WAL reads the file, which another process may hold locked (writing,
    // checkpointing, changing the mode): the opening waits as long as any statement does.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Several host processes share the file: readers never block the writer.
    char* err = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = "cannot open database " + path + ": " + (err ? err : "");
        sqlite3_free(err);
        sqlite3_close_v2(db);
        throw Error(message);
    }
    return std::make_unique<SqliteConnection>(db, true);
}

namespace {

// Opens with `flags`, then reads the schema once so that a file SQLite cannot read fails here.
sqlite3* openForReading(const std::string& name, int flags, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(db, kBusyTimeoutMs); // a writer may hold the file a moment
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return db;
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return nullptr;
}

std::string uriPath(const std::string& path) {
    std::string out = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::unique_ptr<Connection> Connection::openReadOnly(const std::string& path) {
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    std::string error;
    sqlite3* db = openForReading(path, flags, error);
    // Without its -shm file and no right to create it, a WAL database is read as it lies on
    // disk; that is only sound when no log is left beside it to apply.
    std::error_code ignored;
    if (!db && !std::filesystem::exists(path + "-wal", ignored))
        db = openForReading(uriPath(path) + "?immutable=1", flags | SQLITE_OPEN_URI, error);
    if (!db)
        throw Error("cannot open database " + path + " for reading: " + error);
    return std::make_unique<SqliteConnection>(db, true);
}

std::unique_ptr<Connection> Connection::adopt(sqlite3* handle) {
    if (!handle)
        throw Error("no database handle to adopt");
    return std::make_unique<SqliteConnection>(handle, false);
}

void Connection::prepareDialect(sqlite3* handle) {
    Session::forHandle(handle);
}

SqliteConnection::~SqliteConnection() {
    // Cached statements would keep whoever closes the handle from closing it.
    if (Session* s = Session::find(db_))
        s->forgetPrograms();
    if (owned_)
        sqlite3_close_v2(db_);
}

Statement SqliteConnection::prepare(std::string_view oracleText) {
    return Statement(session_, session_->program(oracleText));
}

void SqliteConnection::begin() {
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(db_, rc);
}

void SqliteConnection::commit() {
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(db_, rc);
}

void SqliteConnection::rollback() {
    if (sqlite3_get_autocommit(db_))
        return;
    const int rc = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(db_, rc);
}

bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

void SqliteConnection::setUser(const std::string& user) {
    session_->user = user;
}
std::string SqliteConnection::user() const {
    return session_->user;
}

void SqliteConnection::setBusyTimeoutMs(int ms) {
    sqlite3_busy_timeout(db_, ms);
}

std::string Connection::translate(std::string_view oracleText) {
    DialectContext ctx{[](const std::string&) { return false; }};
    return engine::translate(oracleText, ctx).sql;
}

} // namespace vorna::engine
