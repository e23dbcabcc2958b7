/*
 * Opens or adopts one libpq session, runs the session setup on it, and serves the engine's
 * connection interface over it. Statements are prepared from translations kept in a process-wide
 * cache, keyed by the set of routine names the database's catalog lists. That set is read on first
 * use and again by reloadRoutines, which changes the key only when the set changed. Server
 * failures go through throwPgError, which maps lock waits to the busy code, some SQLSTATEs to the
 * Oracle messages of error.h, and lost sessions to kConnectionLost. Calls that send commands call
 * settleStream first.
 */
#include "pg_connection.h"

#include "pg_server_objects.h"
#include "pg_statement.h"
#include "platform/engine/dialect/pg_dialect.h"
#include "platform/engine/dialect/translator.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace vorna::engine {

namespace {

// When the cache holds this many entries it is emptied whole before the next insert; a dropped
// translation is just translated again on its next use, and statements holding its shared_ptr keep
// theirs.
constexpr size_t kTranslationCacheLimit = 512;

// Translations depend on the text and on which names are routines, so every connection of
// the process whose database has the same routines shares them.
std::shared_ptr<const Translation> cachedTranslation(const std::string& routinesKey,
                                                     std::string_view oracleText,
                                                     const DialectContext& context) {
    // The mutex guards only the map: translation runs outside it, so two threads missing the same
    // key may both translate, emplace keeps the first one stored and each caller returns a usable
    // result.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const Translation>> cache;
    // The key is routinesKey, a newline, then the text, e.g. "8812:3\nSELECT 1"; the routines key
    // holds no newline, so the first one separates the parts.
    std::string key = routinesKey;
    key += '\n';
    key += oracleText;
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
    }
    auto t = std::make_shared<const Translation>(translatePostgres(oracleText, context));
    std::lock_guard lock(mutex);
    if (cache.size() >= kTranslationCacheLimit)
        cache.clear();
    cache.emplace(std::move(key), t);
    return t;
}

// Runs kPgSessionSetup once per opened or adopted session; a status other than command-complete
// throws through throwPgError, which never returns.
void setUpSession(PGconn* conn) {
    PGresult* res = PQexec(conn, kPgSessionSetup);
    if (PQresultStatus(res) != PGRES_COMMAND_OK)
        throwPgError(conn, res);
    PQclear(res);
}

// The session is gone: libpq lost the connection, or the server ended it (class 08: connection
// exception; 57P01-57P03: shut down, crashed, not accepting connections now).
bool lostConnection(PGconn* conn, const char* state) {
    // A status other than CONNECTION_OK counts as lost whatever the SQLSTATE, so an error that
    // came with no result still counts when libpq reports the link down.
    if (PQstatus(conn) != CONNECTION_OK)
        return true;
    return state && (std::strncmp(state, "08", 2) == 0 || std::strcmp(state, "57P01") == 0 ||
                     std::strcmp(state, "57P02") == 0 || std::strcmp(state, "57P03") == 0);
}

// compare returns 0 only when the first prefix.size() characters equal the prefix; a shorter s
// compares unequal.
bool startsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The server's error for what Oracle answers with an error of its own (see error.h): the same
// code and text as the file engine gives, since callers tell errors apart by their code.
// Nothing for every other error.
std::optional<std::string> oracleMessage(const char* state, const std::string& message) {
    // No SQLSTATE, e.g. no result at all, is never mapped.
    if (!state)
        return std::nullopt;
    const std::string_view code(state);
    if (code == "22012") // division_by_zero
        return kDivisorIsZero;
    // E.g. `invalid input syntax for type integer: "abc"` loses the prefix, then its quotes, and
    // becomes "ORA-01722: número inválido: 'abc'"; a type not listed, such as a date, falls
    // through.
    if (code == "22P02") { // invalid_text_representation: invalid input syntax for type T: "x"
        for (const char* type :
             {"integer", "bigint", "smallint", "numeric", "double precision", "real"}) {
            const std::string prefix = std::string("invalid input syntax for type ") + type + ": ";
            if (startsWith(message, prefix)) {
                std::string text = message.substr(prefix.size());
                if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                    text = text.substr(1, text.size() - 2);
                return invalidNumberMessage(text);
            }
        }
    }
    // Only these exact texts map; any other 22003 message keeps the server's text.
    if (code == "22003" &&
        (message == "integer out of range" || message == "bigint out of range" ||
         message == "smallint out of range" || message == "value overflows numeric format"))
        return kNumericOverflow;
    if (code == "22008" && (message == "timestamp out of range" ||
                            message == "interval out of range" || message == "date out of range"))
        return kDateOutOfRange;
    // A date multiplied, or subtracted from a number: no operator for the pair.
    if (code == "42883" && startsWith(message, "operator does not exist: ") &&
        message.find("timestamp") != std::string::npos)
        return kInconsistentTypes + message.substr(std::strlen("operator does not exist: "));
    // Everything not matched above keeps the server's own text; throwPgError then picks its code.
    return std::nullopt;
}

} // namespace

// The lock and deadlock check comes first, so 55P03 and 40P01 always surface as code 5 (isBusy)
// and never as an Oracle message or a lost session. The text falls back to PQerrorMessage when the
// result gives no primary message.
void throwPgError(PGconn* conn, const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // A lock another session holds longer than the busy timeout, or a deadlock.
    if (state && (std::strcmp(state, "55P03") == 0 || std::strcmp(state, "40P01") == 0))
        throw Error("database is locked", 5);
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        message = "the server reported an error without a message";
    // A mapped Oracle error always carries code 1, even when the session is also down;
    // lostConnection is consulted only for unmapped errors.
    if (auto oracle = oracleMessage(state, message))
        throw Error(*oracle);
    throw Error(message, lostConnection(conn, state) ? Error::kConnectionLost : 1);
}

// PQconnectdb gives null only when libpq cannot allocate. The message is copied before PQfinish,
// as its memory belongs to the handle.
std::unique_ptr<Connection> Connection::openServer(const std::string& uri) {
    PGconn* conn = PQconnectdb(uri.c_str());
    if (!conn)
        throw Error("cannot connect to the database server: out of memory");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        throw Error("cannot connect to the database server: " + message);
    }
    // Notices ("schema already exists, skipping") are not errors and nobody reads them.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // No PgConnection owns the handle yet, so a failed setup must finish it here before
    // rethrowing.
    try {
        setUpSession(conn);
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    // Owned: the destructor forgets its prepared statements and finishes the handle.
    return std::make_unique<PgConnection>(conn, true);
}

// The adopted handle gets the session setup too but stays the host's: a setup failure propagates
// with the handle left open, and the destructor never closes it.
std::unique_ptr<Connection> Connection::adoptServer(PGconn* handle) {
    if (!handle)
        throw Error("no database handle to adopt");
    setUpSession(handle);
    return std::make_unique<PgConnection>(handle, false);
}

// A prefix test only; the keyword=value form is recognised by looksLikeConnectionString.
bool Connection::isServerUri(std::string_view text) {
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

// Uses libpq's own parser; only a password key with a non-empty value counts. The parser's error
// text is freed unread.
bool Connection::serverUriHasPassword(const std::string& uri) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (error)
        PQfreemem(error);
    if (!options)
        return false; // not a URI libpq reads: connecting reports why
    bool password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            password = true;
    PQconninfoFree(options);
    return password;
}

// True when the first word is a name of letters, digits and underscores not starting with a digit,
// followed after optional blanks by '=': "host = db" is true, "2x=1" and "SELECT 1" are false.
bool Connection::looksLikeConnectionString(std::string_view text) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos)
        return false;
    const size_t name = at;
    while (at < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
        ++at;
    if (at == name || std::isdigit(static_cast<unsigned char>(text[name])))
        return false;
    at = text.find_first_not_of(" \t", at);
    return at != std::string_view::npos && text[at] == '=';
}

// Each keyword libpq's parser gave a value, in libpq's option order rather than the text's; empty
// when libpq rejects the text.
std::vector<std::string> Connection::connectionStringKeys(const std::string& text) {
    std::vector<std::string> keys;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
    if (error)
        PQfreemem(error); // it may quote the text
    if (!options)
        return keys;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val)
            keys.emplace_back(o->keyword);
    PQconninfoFree(options);
    return keys;
}

// An owned connection starts with no user; an adopted one reads vorna.user, the setting setUser
// writes, and missing_ok true gives null when unset, leaving user_ empty.
PgConnection::PgConnection(PGconn* conn, bool owned) : conn_(conn), owned_(owned) {
    if (owned)
        return;
    // An adopted session keeps the user that whoever opened it gave it.
    PGresult* res = PQexec(conn_, "SELECT current_setting('vorna.user', true)");
    if (PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1 && !PQgetisnull(res, 0, 0))
        user_ = PQgetvalue(res, 0, 0);
    PQclear(res);
}

PgConnection::~PgConnection() {
    if (!owned_)
        return;
    forgetPreparedStatements(conn_);
    PQfinish(conn_);
}

// Command and row results both pass, so a SELECT text runs too and its rows are dropped; the
// result is freed on either path.
void PgConnection::exec(const std::string& sql) {
    settleStream(conn_);
    PGresult* res = PQexec(conn_, sql.c_str());
    const auto status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        try {
            throwPgError(conn_, res);
        } catch (...) {
            PQclear(res);
            throw;
        }
    }
    PQclear(res);
}

Statement PgConnection::prepare(std::string_view oracleText) {
    return Statement(
        std::make_unique<PgStatement>(*this, std::string(oracleText), translation(oracleText)));
}

// The context's callback reaches this connection's routine set; it is used only when the cache
// misses and the text is translated.
std::shared_ptr<const Translation> PgConnection::translation(std::string_view oracleText) {
    if (!routinesLoaded_)
        reloadRoutines();
    const DialectContext context{[this](const std::string& name) { return isRoutine(name); }};
    return cachedTranslation(routinesKey_, oracleText, context);
}

bool PgConnection::isRoutine(const std::string& upperName) {
    if (!routinesLoaded_)
        reloadRoutines();
    return routines_.count(upperName) > 0;
}

// Returns false when the names did not change and a key exists; the first load always builds a
// key, even for no routines. The key hashes the sorted, comma-joined names and appends their
// count: {"A.B","C.D"} gives hash("A.B,C.D,") + ":2".
bool PgConnection::reloadRoutines() {
    // Neither query can fail (a database without the engine's catalog has no routines), so a
    // transaction around them goes on unharmed.
    settleStream(conn_);
    std::set<std::string> names;
    PGresult* res = PQexec(conn_, "SELECT to_regclass('vorna_engine.routine') IS NOT NULL");
    const bool catalog = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1 &&
                         PQgetvalue(res, 0, 0)[0] == 't';
    PQclear(res);
    if (catalog) {
        res = PQexec(conn_, "SELECT name FROM vorna_engine.routine ORDER BY name");
        if (PQresultStatus(res) == PGRES_TUPLES_OK)
            for (int row = 0; row < PQntuples(res); ++row)
                names.insert(PQgetvalue(res, row, 0));
        PQclear(res);
    }
    routinesLoaded_ = true;
    if (names == routines_ && !routinesKey_.empty())
        return false;
    std::string all;
    for (const std::string& name : names)
        all += name + ',';
    routinesKey_ =
        std::to_string(std::hash<std::string>{}(all)) + ':' + std::to_string(names.size());
    routines_ = std::move(names);
    return true;
}

// Nesting is refused here rather than sent, as the server would only warn about a second BEGIN.
void PgConnection::begin() {
    if (inTransaction())
        throw Error("cannot start a transaction within a transaction");
    exec("BEGIN");
}

// In a failed transaction the server's COMMIT only rolls back without an error, so the rollback is
// made explicit and reported as a failure.
void PgConnection::commit() {
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        exec("ROLLBACK");
        throw Error("the transaction failed and was rolled back");
    }
    try {
        exec("COMMIT");
    } catch (const Error& error) {
        // The server may have committed before the connection went: nobody can say from here.
        if (error.isConnectionLost())
            throw Error(std::string("the connection was lost while COMMIT was answered; the "
                                    "commit's outcome is unknown: ") +
                            error.what(),
                        Error::kCommitOutcomeUnknown);
        throw;
    }
}

// Nothing to end when idle, so a second call, or one after a failed begin, sends nothing.
void PgConnection::rollback() {
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE)
        return;
    exec("ROLLBACK");
}

// A single-row stream of a query outside a transaction also reports ACTIVE; only that case is read
// as not in a transaction.
bool PgConnection::inTransaction() const {
    const auto status = PQtransactionStatus(conn_);
    if (status == PQTRANS_ACTIVE && isStreaming(conn_))
        return false; // only a query outside a transaction is read a row at a time
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// The name goes as a parameter, not spliced into the text; false makes it a session setting rather
// than one for the current transaction only. user_ changes only once the server accepted it.
void PgConnection::setUser(const std::string& user) {
    settleStream(conn_);
    const char* params[] = {user.c_str()};
    PGresult* res = PQexecParams(conn_, "SELECT set_config('vorna.user', $1, false)", 1, nullptr,
                                 params, nullptr, nullptr, 0);
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        try {
            throwPgError(conn_, res);
        } catch (...) {
            PQclear(res);
            throw;
        }
    }
    PQclear(res);
    user_ = user;
}

// A negative value becomes 0, which for lock_timeout means waiting without limit; e.g. 5000 sends
// "SET lock_timeout = 5000", read as milliseconds.
void PgConnection::setBusyTimeoutMs(int ms) {
    exec("SET lock_timeout = " + std::to_string(ms < 0 ? 0 : ms));
}

} // namespace vorna::engine
