#include "pg_statement.h"

#include "pg_connection.h"
#include "platform/engine/error.h"
#include "platform/engine/password_hash.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace vorna::engine {

namespace {

// Type numbers of the server's built-in types.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114,
              kTimestampTz = 1184, kNumeric = 1700;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (!out.empty() && out[0] == ':')
        out.erase(0, 1);
    return out;
}

Oid typeOf(const Value& v, bool allText, bool untyped) {
    if (untyped)
        return allText ? kText : 0; // a routine's argument: the parameter's type
    switch (v.type()) {
    case ValueType::Integer:
        return kInt8;
    case ValueType::Float:
        return kNumeric;
    case ValueType::DateTime:
        return kTimestamp;
    default:
        return allText ? kText : 0; // the server infers the type from where it stands
    }
}

// A whole number as Integer, anything else numeric as Float. The server's NUMBER goes past what
// the engine's values hold: a whole number beyond 64 bits that a double cannot hold exactly,
// and a NUMBER beyond Oracle's range (1e126), is ORA-01426 as on the file engine, never a
// number silently rounded.
Value numberOf(const char* text, bool isNumber = false) {
    const char* end = text + std::strlen(text);
    const bool whole =
        std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end;
    if (whole) {
        std::int64_t integer = 0;
        if (auto [at, error] = std::from_chars(text, end, integer);
            error == std::errc() && at == end)
            return Value(integer);
    }
    double number = 0;
    std::from_chars(text, end, number);
    if (isNumber && std::fabs(number) >= 1e126)
        throw Error(kNumericOverflow);
    if (whole) {
        char exact[160];
        std::snprintf(exact, sizeof exact, "%.0f", number);
        if (std::string_view(exact) != std::string_view(text, static_cast<size_t>(end - text)))
            throw Error(kNumericOverflow);
    }
    return Value(number);
}

ColumnKind kindOf(Oid type, int mod) {
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool:
        return ColumnKind::Integer;
    case kFloat4:
    case kFloat8:
        return ColumnKind::Float;
    case kNumeric:
        return mod >= 4 && ((mod - 4) & 0xffff) == 0 ? ColumnKind::Integer : ColumnKind::Float;
    case kText:
    case kVarchar:
    case kBpchar:
        return ColumnKind::Text;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return ColumnKind::DateTime;
    default:
        return ColumnKind::Unknown;
    }
}

} // namespace

PgStatement::PgStatement(PgConnection& connection, std::string oracleText,
                         std::shared_ptr<const Translation> translation)
    : connection_(connection), conn_(static_cast<PGconn*>(connection.nativeHandle())),
      oracleText_(std::move(oracleText)), tr_(std::move(translation)), values_(tr_->binds.size()),
      query_(tr_->kind == Translation::Kind::Sql &&
             (tr_->sql.starts_with("SELECT") || tr_->sql.starts_with("WITH") ||
              tr_->sql.starts_with("("))) {}

PgStatement::~PgStatement() {
    clearResult();
}

void PgStatement::clearResult() {
    endStream();
    if (result_)
        PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    types_.clear();
    kinds_.clear();
}

void PgStatement::bind(std::string_view name, const Value& value) {
    const std::string key = upper(name);
    const auto at = std::find(tr_->binds.begin(), tr_->binds.end(), key);
    if (at == tr_->binds.end())
        throw Error("the statement has no parameter :" + key);
    reset();
    values_[static_cast<size_t>(at - tr_->binds.begin())] = value;
}

bool PgStatement::hasParameter(std::string_view name) const {
    const std::string key = upper(name);
    return std::find(tr_->binds.begin(), tr_->binds.end(), key) != tr_->binds.end();
}

std::vector<std::string> PgStatement::parameterNames() const {
    return tr_->binds;
}

void PgStatement::clearBindings() {
    reset();
    std::fill(values_.begin(), values_.end(), Value());
}

namespace {

bool failed(const PGresult* r) {
    const auto status = PQresultStatus(r);
    return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE;
}

bool stateIs(const PGresult* r, const char* code) {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return state && std::strcmp(state, code) == 0;
}

// The query whose rows a connection is delivering one at a time, if any.
std::mutex streamsMutex;
std::unordered_map<PGconn*, PgStatement*> streams;

// The parameters of one execution: `values` in the order of the translation's $1, $2, ...
struct Parameters {
    Parameters(const Translation& tr, const std::vector<Value>& values, bool allText)
        : types(values.size()), texts(values.size()), params(values.size(), nullptr) {
        for (size_t i = 0; i < values.size(); ++i) {
            const Value& v = values[i];
            types[i] = typeOf(v, allText, i < tr.untypedBinds.size() && tr.untypedBinds[i]);
            if (v.isNull())
                continue;
            texts[i] = v.type() == ValueType::Float ? formatNumber(v.toDouble()) : v.toText();
            if (!texts[i].empty()) // Oracle: the empty text is NULL
                params[i] = texts[i].c_str();
        }
    }
    int count() const { return static_cast<int>(params.size()); }

    std::vector<Oid> types;
    std::vector<std::string> texts;
    std::vector<const char*> params;
};

// `stream`: the rows come one result each (the first is returned), so that a listing never sits
// whole in memory. A null result: the connection's message tells why.
PGresult* firstResult(PGconn* conn, int sent, bool stream) {
    if (!sent)
        return nullptr;
    if (stream)
        PQsetSingleRowMode(conn);
    PGresult* first = PQgetResult(conn);
    if (PQresultStatus(first) != PGRES_SINGLE_TUPLE)
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
    return first;
}

PGresult* sendUnprepared(PGconn* conn, const Translation& tr, const Parameters& p, bool stream) {
    if (!stream)
        return PQexecParams(conn, tr.sql.c_str(), p.count(), p.types.data(), p.params.data(),
                            nullptr, nullptr, 0);
    return firstResult(conn,
                       PQsendQueryParams(conn, tr.sql.c_str(), p.count(), p.types.data(),
                                         p.params.data(), nullptr, nullptr, 0),
                       true);
}

PGresult* sendPrepared(PGconn* conn, const std::string& name, const Parameters& p, bool stream) {
    if (!stream)
        return PQexecPrepared(conn, name.c_str(), p.count(), p.params.data(), nullptr, nullptr, 0);
    return firstResult(
        conn,
        PQsendQueryPrepared(conn, name.c_str(), p.count(), p.params.data(), nullptr, nullptr, 0),
        true);
}

// 42P18: nothing tells a bind's type; 42P08: the server found no one type for all its uses.
bool untypedBind(const PGresult* r) {
    return failed(r) && (stateIs(r, "42P18") || stateIs(r, "42P08"));
}

// Statements prepared on the server, per session (a PGconn may be wrapped by several
// connections): the translated text and its parameter types name one prepared statement, which
// later executions reuse, so that the server parses and plans it once.
constexpr size_t kPreparedLimit = 256;
std::mutex preparedMutex;
std::unordered_map<PGconn*, std::unordered_map<std::string, std::string>> preparedByConn;
unsigned long long preparedCount = 0;

std::string preparedKey(const std::vector<Oid>& types, const std::string& sql) {
    std::string key(reinterpret_cast<const char*>(types.data()), types.size() * sizeof(Oid));
    key += '\n';
    key += sql;
    return key;
}

std::string preparedName(PGconn* conn, const std::string& key) {
    std::lock_guard lock(preparedMutex);
    auto at = preparedByConn.find(conn);
    if (at == preparedByConn.end())
        return {};
    auto it = at->second.find(key);
    return it == at->second.end() ? std::string() : it->second;
}

// A new name for a statement about to be prepared; at the limit, the session's prepared
// statements are dropped first.
std::string newPreparedName(PGconn* conn) {
    bool full = false;
    std::string name;
    {
        std::lock_guard lock(preparedMutex);
        auto& names = preparedByConn[conn];
        full = names.size() >= kPreparedLimit;
        if (full)
            names.clear();
        name = "vorna_" + std::to_string(++preparedCount);
    }
    if (full)
        PQclear(PQexec(conn, "DEALLOCATE ALL"));
    return name;
}

void rememberPrepared(PGconn* conn, const std::string& key, const std::string& name) {
    std::lock_guard lock(preparedMutex);
    preparedByConn[conn][key] = name;
}

void forgetPrepared(PGconn* conn, const std::string& key) {
    std::lock_guard lock(preparedMutex);
    if (auto at = preparedByConn.find(conn); at != preparedByConn.end())
        at->second.erase(key);
}

// Worth preparing: what runs again and again with other binds.
bool preparable(const std::string& sql) {
    for (const char* start : {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "("})
        if (sql.starts_with(start))
            return true;
    return false;
}

// Sends a statement; a bind whose type nothing around it tells (SELECT :X FROM DUAL) is text.
// `undo` returns the transaction to where it was before the first attempt. `prepare`: through a
// statement prepared once on the server (one round trip, as a prepared statement that already
// exists costs no more than an unprepared one).
PGresult* sendTyped(PGconn* conn, const Translation& tr, const std::vector<Value>& values,
                    const std::function<void()>& undo, bool stream = false, bool prepare = false) {
    const Parameters typed(tr, values, false);
    if (!prepare || !preparable(tr.sql)) {
        PGresult* res = sendUnprepared(conn, tr, typed, stream);
        if (untypedBind(res)) {
            PQclear(res);
            undo();
            res = sendUnprepared(conn, tr, Parameters(tr, values, true), stream);
        }
        return res;
    }
    const std::string key = preparedKey(typed.types, tr.sql);
    for (int attempt = 0;; ++attempt) {
        std::string name = preparedName(conn, key);
        if (name.empty()) {
            name = newPreparedName(conn);
            PGresult* prepared =
                PQprepare(conn, name.c_str(), tr.sql.c_str(), typed.count(), typed.types.data());
            if (untypedBind(prepared)) {
                // The values go as text all the same; only the types the server is told differ.
                PQclear(prepared);
                undo();
                const Parameters text(tr, values, true);
                prepared =
                    PQprepare(conn, name.c_str(), tr.sql.c_str(), text.count(), text.types.data());
            }
            if (failed(prepared))
                return prepared;
            PQclear(prepared);
            rememberPrepared(conn, key, name);
        }
        PGresult* res = sendPrepared(conn, name, typed, stream);
        // 26000: the session no longer has it (another program deallocated it, or the handle is
        // a new session at the same address); 0A000: a table it reads changed its columns.
        if (attempt == 0 && failed(res) && (stateIs(res, "26000") || stateIs(res, "0A000"))) {
            PQclear(res);
            undo();
            forgetPrepared(conn, key);
            continue;
        }
        return res;
    }
}

// Inside a transaction: a savepoint, the statement and the savepoint's release sent at once and
// answered in one round trip (libpq's pipeline mode). Returns the statement's result; on a
// failure the failure's result (null when the connection tells why), the transaction then
// spoiled until it returns to the savepoint, which stands. `sent` false: nothing was sent.
PGresult* sendInSavepoint(PGconn* conn, const Translation& tr, const std::vector<Value>& values,
                          bool& sentAll) {
    sentAll = false;
    const Parameters typed(tr, values, false);
    const bool prepare = preparable(tr.sql);
    const std::string key = prepare ? preparedKey(typed.types, tr.sql) : std::string();
    std::string name = prepare ? preparedName(conn, key) : std::string();
    const bool newName = prepare && name.empty();
    if (newName)
        name = newPreparedName(conn);
    if (!PQenterPipelineMode(conn))
        return nullptr;
    sentAll = true;
    // The queries in the order sent; `statement` is the one whose result is returned.
    int sent = 0, statement = 0;
    bool queued = PQsendQueryParams(conn, "SAVEPOINT vorna_statement", 0, nullptr, nullptr, nullptr,
                                    nullptr, 0);
    ++sent;
    if (queued && newName) {
        queued =
            PQsendPrepare(conn, name.c_str(), tr.sql.c_str(), typed.count(), typed.types.data());
        ++sent;
    }
    if (queued) {
        statement = sent++;
        queued = prepare
                     ? PQsendQueryPrepared(conn, name.c_str(), typed.count(), typed.params.data(),
                                           nullptr, nullptr, 0)
                     : PQsendQueryParams(conn, tr.sql.c_str(), typed.count(), typed.types.data(),
                                         typed.params.data(), nullptr, nullptr, 0);
    }
    if (queued) {
        queued = PQsendQueryParams(conn, "RELEASE SAVEPOINT vorna_statement", 0, nullptr, nullptr,
                                   nullptr, nullptr, 0);
        ++sent;
    }
    if (!PQpipelineSync(conn))
        queued = false;
    PGresult* result = nullptr;
    PGresult* failure = nullptr;
    // Each query's results end with a null; the sync's own result ends them all.
    for (int query = 0; query <= sent && PQstatus(conn) == CONNECTION_OK;) {
        PGresult* r = PQgetResult(conn);
        if (!r) {
            ++query;
            continue;
        }
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (status == PGRES_FATAL_ERROR && !failure)
            failure = r;
        else if (query == statement && !result && !failed(r))
            result = r;
        else
            PQclear(r);
    }
    PQexitPipelineMode(conn);
    if (failure || !queued || !result) {
        if (result)
            PQclear(result);
        return failure ? failure : PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR);
    }
    if (newName)
        rememberPrepared(conn, key, name);
    return result;
}

} // namespace

// A session ends: its prepared statements with it.
void forgetPreparedStatements(PGconn* conn) {
    std::lock_guard lock(preparedMutex);
    preparedByConn.erase(conn);
}

namespace {

[[noreturn]] void throwAndClear(PGconn* conn, PGresult* res) {
    try {
        throwPgError(conn, res);
    } catch (...) {
        PQclear(res);
        throw;
    }
}

} // namespace

void settleStream(PGconn* conn) {
    PgStatement* active = nullptr;
    {
        std::lock_guard lock(streamsMutex);
        if (auto it = streams.find(conn); it != streams.end())
            active = it->second;
    }
    if (active)
        active->bufferRest();
}

bool isStreaming(PGconn* conn) {
    std::lock_guard lock(streamsMutex);
    return streams.count(conn) > 0;
}

void PgStatement::bufferRest() const {
    while (PGresult* r = PQgetResult(conn_))
        buffered_.push_back(r);
    std::lock_guard lock(streamsMutex);
    streams.erase(conn_);
    live_ = false;
}

void PgStatement::endStream() const {
    if (live_) {
        while (PGresult* r = PQgetResult(conn_))
            PQclear(r);
        std::lock_guard lock(streamsMutex);
        streams.erase(conn_);
        live_ = false;
    }
    for (PGresult* r : buffered_)
        PQclear(r);
    buffered_.clear();
    streaming_ = false;
}

// The next row of a query read a row at a time; false at its end.
bool PgStatement::nextStreamed() {
    if (row_ < 0) { // the first row came with the statement's execution
        row_ = 0;
        return true;
    }
    PGresult* next = nullptr;
    if (!buffered_.empty()) {
        next = buffered_.front();
        buffered_.pop_front();
    } else if (live_) {
        next = PQgetResult(conn_);
    }
    if (PQresultStatus(next) == PGRES_SINGLE_TUPLE) {
        PQclear(result_);
        result_ = next;
        return true;
    }
    endStream();
    done_ = true;
    if (failed(next))
        throwAndClear(conn_, next);
    // The end: no row, the columns still described.
    PQclear(result_);
    result_ = next;
    row_ = -1;
    return false;
}

void PgStatement::execute() const {
    // Inside a transaction a failed statement would spoil all that follow: it returns to a
    // savepoint instead, as a failed statement does in Oracle.
    settleStream(conn_);
    const bool savepoint = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    // Outside a transaction a query's rows are read one at a time; inside one a failure half-way
    // would have to return to the savepoint after rows were handed out, so it is read whole.
    const bool stream = query_ && PQtransactionStatus(conn_) == PQTRANS_IDLE;
    bool savepointSet = false;
    if (savepoint) {
        PGresult* res = sendInSavepoint(conn_, *tr_, values_, savepointSet);
        if (savepointSet && !failed(res)) {
            takeResult(res);
            return;
        }
        // Back to the savepoint, which stands; what a second attempt may mend goes the long way
        // below, step by step.
        if (savepointSet) {
            connection_.exec("ROLLBACK TO SAVEPOINT vorna_statement");
            const bool mendable = untypedBind(res) || stateIs(res, "26000") ||
                                  stateIs(res, "0A000") || stateIs(res, "42703") ||
                                  stateIs(res, "42P01");
            if (!mendable) {
                PQclear(PQexec(conn_, "RELEASE SAVEPOINT vorna_statement"));
                throwAndClear(conn_, res);
            }
        } else {
            connection_.exec("SAVEPOINT vorna_statement");
        }
        PQclear(res);
    }
    auto undo = [&] {
        if (savepoint)
            connection_.exec("ROLLBACK TO SAVEPOINT vorna_statement");
    };
    PGresult* res = sendTyped(conn_, *tr_, values_, undo, stream, true);
    // A name read as a column may be a routine another session created since this one read
    // the routines: read them again, and if they changed, translate and run once more.
    if (failed(res) && (stateIs(res, "42703") || stateIs(res, "42P01"))) {
        undo();
        if (connection_.reloadRoutines()) {
            PQclear(res);
            tr_ = connection_.translation(oracleText_);
            res = sendTyped(conn_, *tr_, values_, undo, stream, true);
        }
    }
    if (failed(res)) {
        if (savepoint) {
            PGresult* rollback = PQexec(conn_, "ROLLBACK TO SAVEPOINT vorna_statement; "
                                               "RELEASE SAVEPOINT vorna_statement");
            PQclear(rollback);
        }
        try {
            throwPgError(conn_, res);
        } catch (...) {
            PQclear(res);
            throw;
        }
    }
    if (savepoint)
        connection_.exec("RELEASE SAVEPOINT vorna_statement");
    takeResult(res);
}

void PgStatement::takeResult(PGresult* res) const {
    result_ = res;
    row_ = -1;
    if (PQresultStatus(res) == PGRES_SINGLE_TUPLE) {
        streaming_ = live_ = true;
        std::lock_guard lock(streamsMutex);
        streams[conn_] = const_cast<PgStatement*>(this);
    }
    const char* tuples = PQcmdTuples(res);
    changes_ = tuples && *tuples ? std::strtoll(tuples, nullptr, 10) : 0;
}

// A block is all or nothing, as on the embedded engine: outside a transaction it runs in one of
// its own, inside one it returns to a savepoint when a statement fails.
void PgStatement::runBlock() {
    settleStream(conn_);
    const bool own = PQtransactionStatus(conn_) == PQTRANS_IDLE;
    connection_.exec(own ? "BEGIN" : "SAVEPOINT vorna_block");
    changes_ = 0;
    try {
        for (const Translation::Step& step : tr_->steps) {
            const Translation& sql = *step.argsOrSql;
            std::vector<Value> values;
            values.reserve(sql.binds.size());
            for (const std::string& name : sql.binds) {
                const auto at = std::find(tr_->binds.begin(), tr_->binds.end(), name);
                values.push_back(values_[static_cast<size_t>(at - tr_->binds.begin())]);
            }
            // A step with binds may be sent twice (see sendTyped): the first failure must not
            // spoil the block's transaction.
            if (!values.empty())
                connection_.exec("SAVEPOINT vorna_step");
            PGresult* res = sendTyped(
                conn_, sql, values, [&] { connection_.exec("ROLLBACK TO SAVEPOINT vorna_step"); });
            if (failed(res))
                throwAndClear(conn_, res);
            if (PQresultStatus(res) == PGRES_COMMAND_OK)
                changes_ += std::strtoll(PQcmdTuples(res), nullptr, 10);
            PQclear(res);
        }
        if (own)
            connection_.commit(); // a connection lost meanwhile leaves the outcome unknown
        else
            connection_.exec("RELEASE SAVEPOINT vorna_block");
    } catch (...) {
        PGresult* undo = PQexec(conn_, own ? "ROLLBACK"
                                           : "ROLLBACK TO SAVEPOINT vorna_block; "
                                             "RELEASE SAVEPOINT vorna_block");
        PQclear(undo);
        throw;
    }
}

// Checks a role's password against the salted hash kept on the server, then takes the
// server's role of that name where there is one. The password never appears in a message.
void PgStatement::setRole() {
    settleStream(conn_);
    const std::string& role = tr_->role;
    const char* params[] = {role.c_str()};
    PGresult* res = PQexecParams(conn_,
                                 "SELECT salt, password_hash FROM vorna_engine.role "
                                 "WHERE name = $1",
                                 1, nullptr, params, nullptr, nullptr, 0);
    std::string salt, hash;
    if (PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1) {
        salt = PQgetvalue(res, 0, 0);
        hash = PQgetvalue(res, 0, 1);
    }
    PQclear(res);
    if (hash.empty())
        throw Error("role " + role + " does not exist");
    if (passwordHash(salt, tr_->password) != hash)
        throw Error("missing or invalid password for role " + role);
    std::string lower = role;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* serverRole[] = {lower.c_str()};
    res = PQexecParams(conn_, "SELECT 1 FROM pg_roles WHERE rolname = $1", 1, nullptr, serverRole,
                       nullptr, nullptr, 0);
    const bool exists = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
    PQclear(res);
    if (!exists)
        return;
    char* quoted = PQescapeIdentifier(conn_, lower.c_str(), lower.size());
    if (!quoted)
        throw Error(PQerrorMessage(conn_));
    const std::string sql = std::string("SET ROLE ") + quoted;
    PQfreemem(quoted);
    connection_.exec(sql);
}

bool PgStatement::step() {
    if (done_)
        return false;
    switch (tr_->kind) {
    case Translation::Kind::Sql:
        break;
    case Translation::Kind::SetRole:
        done_ = true;
        setRole();
        return false;
    case Translation::Kind::Block:
        done_ = true;
        runBlock();
        return false;
    default:
        done_ = true;
        return false;
    }
    if (!result_)
        execute();
    if (streaming_)
        return nextStreamed();
    if (++row_ < PQntuples(result_))
        return true;
    done_ = true;
    return false;
}

void PgStatement::reset() {
    clearResult();
    done_ = false;
}

void PgStatement::ensureResult() const {
    if (query_ && !result_ && !done_)
        execute();
}

int PgStatement::columnCount() const {
    ensureResult();
    return result_ ? PQnfields(result_) : 0;
}

std::string PgStatement::columnName(int index) const {
    ensureResult();
    if (!result_)
        return {};
    // The server folds unquoted names to lower case where Oracle folds them to upper case.
    std::string name = PQfname(result_, index);
    if (std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        name = upper(name);
    return name;
}

void PgStatement::describeColumns() const {
    const int count = PQnfields(result_);
    types_.resize(static_cast<size_t>(count));
    kinds_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        types_[static_cast<size_t>(i)] = PQftype(result_, i);
        kinds_[static_cast<size_t>(i)] = kindOf(PQftype(result_, i), PQfmod(result_, i));
    }
}

ColumnKind PgStatement::columnKind(int index) const {
    ensureResult();
    if (!result_ || index < 0 || index >= PQnfields(result_))
        return ColumnKind::Unknown;
    if (kinds_.empty())
        describeColumns();
    return kinds_[static_cast<size_t>(index)];
}

bool PgStatement::columnIsNull(int index) const {
    return !result_ || row_ < 0 || PQgetisnull(result_, row_, index);
}

Value PgStatement::column(int index) const {
    const ColumnKind kind = columnKind(index);
    if (columnIsNull(index)) {
        switch (kind) {
        case ColumnKind::Integer:
            return Value::null(ValueType::Integer);
        case ColumnKind::Float:
            return Value::null(ValueType::Float);
        case ColumnKind::Text:
            return Value::null(ValueType::Text);
        case ColumnKind::DateTime:
            return Value::null(ValueType::DateTime);
        default:
            return Value();
        }
    }
    const char* text = PQgetvalue(result_, row_, index);
    switch (types_[static_cast<size_t>(index)]) {
    case kBool:
        return Value(std::int64_t{text[0] == 't' ? 1 : 0});
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
        return numberOf(text);
    case kNumeric:
        return numberOf(text, true);
    case kDate:
    case kTimestamp:
    case kTimestampTz: {
        // To the second: the engine's dates carry no fractions or zone.
        const std::string_view whole(text, std::min<size_t>(19, std::strlen(text)));
        if (auto d = DateTime::parse(whole))
            return Value(*d);
        return Value(std::string(text));
    }
    default:
        return Value(std::string(text));
    }
}

} // namespace vorna::engine
