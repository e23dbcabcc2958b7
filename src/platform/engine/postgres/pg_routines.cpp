/*
 * Creates a stored routine on the server from its Oracle body. The body is split into statements
 * and each is translated for PostgreSQL, then prepared so the server infers the parameter types; a
 * PL/pgSQL function with that signature is defined and the Oracle body is recorded in
 * vorna_engine.routine. Creation keeps the parameter types across all statements of one body, so a
 * type fixed by an earlier statement stays. The work runs in the caller's transaction or one of
 * its own, with savepoints so that a failed prepare leaves the transaction usable. The connection
 * then reloads its routines so later translations know the name.
 */
#include "pg_routines.h"

#include "pg_connection.h"
#include "pg_statement.h"
#include "platform/engine/dialect/pg_dialect.h"
#include "platform/engine/dialect/tokenizer.h"
#include "platform/engine/error.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorna::engine {

namespace {

// OIDs of the server's built-in types; 0 marks a parameter not yet typed.
constexpr Oid kUnknownOid = 0, kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
              kFloat4 = 700, kFloat8 = 701, kUnknown = 705, kBpchar = 1042, kVarchar = 1043,
              kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

// Dollar-quote tag around the function body; a translated body holding it would end the quote
// early, so it is refused.
constexpr const char* kQuote = "$vorna_routine$";

// ASCII letters only; every other byte is kept as is.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// PQescapeIdentifier returns the name double-quoted in memory libpq owns, so it is copied and
// freed.
std::string quotedName(PGconn* conn, const std::string& name) {
    char* q = PQescapeIdentifier(conn, name.c_str(), name.size());
    if (!q)
        throw Error(PQerrorMessage(conn));
    std::string out = q;
    PQfreemem(q);
    return out;
}

// The body's statements, split where a ';' stands outside literals and parentheses.
std::vector<std::string> statementsOf(const std::string& body) {
    // Comment tokens are dropped; empty pieces such as between ";;" produce nothing; text after
    // the last ';' is still kept by the final flush.
    std::vector<std::string> out;
    std::vector<Token> current;
    int depth = 0;
    auto flush = [&] {
        if (!current.empty())
            out.push_back(joinTokens(current));
        current.clear();
    };
    for (Token& t : tokenize(body)) {
        if (t.kind == TokenKind::Comment)
            continue;
        if (t.isPunct('('))
            ++depth;
        else if (t.isPunct(')'))
            --depth;
        if (depth == 0 && t.isPunct(';'))
            flush();
        else
            current.push_back(std::move(t));
    }
    flush();
    return out;
}

// The type a routine declares for what the server inferred: wide enough that callers need
// not match it exactly.
std::string declaredType(PGconn* conn, Oid type) {
    // E.g. int4 or float8 gives "numeric", an untyped or unknown parameter gives "text". Any other
    // type is named by format_type on the server, and "text" if that query fails.
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return "numeric";
    case kUnknownOid:
    case kUnknown:
    case kText:
    case kVarchar:
    case kBpchar:
        return "text";
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return "timestamp without time zone";
    case kBool:
        return "boolean";
    default:
        break;
    }
    const std::string oid = std::to_string(type);
    const char* params[] = {oid.c_str()};
    PGresult* res = PQexecParams(conn, "SELECT format_type($1::oid, NULL)", 1, nullptr, params,
                                 nullptr, nullptr, 0);
    std::string name = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1
                           ? PQgetvalue(res, 0, 0)
                           : "text";
    PQclear(res);
    return name;
}

class Creation {
public:
    // One per routine: every parameter starts untyped, and each describe call may fix more of
    // them.
    Creation(PgConnection& connection, const std::string& name, int paramCount)
        : connection_(connection), conn_(static_cast<PGconn*>(connection.nativeHandle())),
          name_(name), params_(static_cast<size_t>(paramCount), kUnknownOid) {}

    // Lets the server type what `sql` uses: parameters still open take the type found here;
    // returns the type of the first column (0 for a statement without rows).
    Oid describe(const std::string& sql) {
        // A failed prepare inside a transaction aborts it; the savepoint rolled back below keeps
        // the transaction usable for the next attempt.
        const bool savepoint = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        // Each retry types one more parameter, so one try per parameter plus the first bounds the
        // loop: two parameters the body never constrains fail on $1, then on $2, then succeed.
        for (size_t attempt = 0; attempt <= params_.size(); ++attempt) {
            if (savepoint)
                connection_.exec("SAVEPOINT vorna_routine");
            // The unnamed prepared statement is replaced each time; parameters still 0 are left
            // for the server to infer.
            PGresult* res =
                PQprepare(conn_, "", sql.c_str(), static_cast<int>(params_.size()), params_.data());
            if (PQresultStatus(res) == PGRES_COMMAND_OK) {
                PQclear(res);
                return described(savepoint);
            }
            const char* stateField = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            const char* primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
            const std::string state = stateField ? stateField : "";
            const std::string message = primary ? primary : PQerrorMessage(conn_);
            PQclear(res);
            if (savepoint)
                connection_.exec(
                    "ROLLBACK TO SAVEPOINT vorna_routine; RELEASE SAVEPOINT vorna_routine");
            // "could not determine data type of parameter $N": the body only passes it on.
            const size_t dollar = message.rfind('$');
            // Reads the number after the last '$', e.g. "parameter $2" gives 2; no digits give 0,
            // which no check below accepts.
            const long n = dollar == std::string::npos
                               ? 0
                               : std::strtol(message.c_str() + dollar + 1, nullptr, 10);
            // Retried as text only while that parameter is untyped; any other failure throws with
            // the routine's name.
            if (state == "42P18" && n >= 1 && static_cast<size_t>(n) <= params_.size() &&
                params_[static_cast<size_t>(n - 1)] == kUnknownOid) {
                params_[static_cast<size_t>(n - 1)] = kText;
                continue;
            }
            throw Error("routine " + name_ + ": " + message);
        }
        // Reached only when the bound of attempts ran out.
        throw Error("routine " + name_ + ": the server cannot type its arguments");
    }

    // Declared types in parameter order, comma-separated, e.g. {int4, 0} gives "numeric, text"; an
    // uncommon type costs a query to the server.
    std::string signature() const {
        std::string out;
        for (Oid type : params_)
            out += (out.empty() ? "" : ", ") + declaredType(conn_, type);
        return out;
    }

private:
    // Only parameters still untyped take the server's inference, so the first statement that types
    // one wins. The result is the first column's type, or 0 for a statement without rows; the
    // savepoint is released only on success.
    Oid described(bool savepoint) {
        PGresult* d = PQdescribePrepared(conn_, "");
        if (PQresultStatus(d) != PGRES_COMMAND_OK) {
            const std::string message = PQerrorMessage(conn_);
            PQclear(d);
            throw Error("routine " + name_ + ": " + message);
        }
        const int used = PQnparams(d);
        if (used > static_cast<int>(params_.size())) {
            PQclear(d);
            throw Error("routine " + name_ + ": its body uses :" + std::to_string(used) +
                        " but it takes " + std::to_string(params_.size()) + " arguments");
        }
        for (int i = 0; i < used; ++i)
            if (params_[static_cast<size_t>(i)] == kUnknownOid)
                params_[static_cast<size_t>(i)] = PQparamtype(d, i);
        const Oid result = PQnfields(d) > 0 ? PQftype(d, 0) : kUnknownOid;
        PQclear(d);
        if (savepoint)
            connection_.exec("RELEASE SAVEPOINT vorna_routine");
        return result;
    }

    PgConnection& connection_;
    PGconn* conn_;
    std::string name_;
    std::vector<Oid> params_;
};

// Tells a query by how the translated text starts: SELECT, WITH or a parenthesis.
bool isQuery(const std::string& sql) {
    return sql.starts_with("SELECT") || sql.starts_with("WITH") || sql.starts_with("(");
}

// The function's PL/pgSQL body for the translated statements.
std::string plpgsqlBody(catalog::RoutineKind kind, const std::vector<std::string>& sql) {
    // A function returns the first column of the first row of its single query; LIMIT 1 keeps
    // extra rows from failing, and no row yields NULL through the scalar subquery.
    if (kind == catalog::RoutineKind::Function)
        return "BEGIN RETURN (SELECT vorna_result FROM (" + sql.front() +
               ") AS vorna_body (vorna_result) LIMIT 1); END";
    // PL/pgSQL refuses a bare SELECT, so "SELECT f($1)" becomes "PERFORM f($1)" and any other
    // query is wrapped as PERFORM * FROM (...); DML goes in unchanged. An empty body becomes
    // "BEGIN NULL; END".
    std::string out = "BEGIN ";
    for (const std::string& s : sql) {
        if (s.starts_with("SELECT"))
            out += "PERFORM" + s.substr(6);
        else if (isQuery(s))
            out += "PERFORM * FROM (" + s + ") AS vorna_step";
        else
            out += s;
        out += "; ";
    }
    return sql.empty() ? "BEGIN NULL; END" : out + "END";
}

// Values go as text parameters in order; the strings of the initializer list outlive the call.
void run(PGconn* conn, const char* sql, std::initializer_list<std::string> values) {
    std::vector<const char*> params;
    for (const std::string& v : values)
        params.push_back(v.c_str());
    PGresult* res = PQexecParams(conn, sql, static_cast<int>(params.size()), nullptr, params.data(),
                                 nullptr, nullptr, 0);
    if (PQresultStatus(res) != PGRES_COMMAND_OK && PQresultStatus(res) != PGRES_TUPLES_OK) {
        try {
            throwPgError(conn, res);
        } catch (...) {
            PQclear(res);
            throw;
        }
    }
    PQclear(res);
}

// Drops the routine's functions whose arguments or result differ from the new one (CREATE OR
// REPLACE cannot change them; another signature would stand beside it as an overload).
void dropOtherSignatures(PgConnection& connection, PGconn* conn, const std::string& schema,
                         const std::string& function, const std::string& arguments,
                         const std::string& result) {
    // Compares every function of that name in the schema, as text, to the new arguments and
    // result: one taking "numeric" is dropped when the new one takes "numeric, text"; an identical
    // one is kept for CREATE OR REPLACE.
    const char* params[] = {schema.c_str(), function.c_str()};
    PGresult* res = PQexecParams(conn,
                                 "SELECT pg_get_function_identity_arguments(p.oid),"
                                 " pg_get_function_result(p.oid)"
                                 " FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                                 " WHERE n.nspname = $1 AND p.proname = $2",
                                 2, nullptr, params, nullptr, nullptr, 0);
    std::vector<std::string> drop;
    if (PQresultStatus(res) == PGRES_TUPLES_OK)
        for (int row = 0; row < PQntuples(res); ++row)
            if (arguments != PQgetvalue(res, row, 0) || result != PQgetvalue(res, row, 1))
                drop.push_back(PQgetvalue(res, row, 0));
    PQclear(res);
    for (const std::string& args : drop)
        connection.exec("DROP FUNCTION " + quotedName(conn, schema) + "." +
                        quotedName(conn, function) + "(" + args + ")");
}

} // namespace

// After pgRoutineName and lower-casing, exactly one dot must remain: the schema before it, the
// function after it.
void createServerRoutine(PgConnection& connection, const std::string& upperName,
                         catalog::RoutineKind kind, int paramCount, const std::string& body) {
    PGconn* conn = static_cast<PGconn*>(connection.nativeHandle());
    settleStream(conn);
    const std::string serverName = lower(pgRoutineName(upperName));
    const size_t dot = serverName.find('.');
    if (dot == std::string::npos || serverName.find('.', dot + 1) != std::string::npos)
        throw Error("routine " + upperName + ": the name is OWNER.NAME or OWNER.PACKAGE.NAME");
    const std::string schema = serverName.substr(0, dot);
    const std::string function = serverName.substr(dot + 1);

    // The body may call itself only once it exists; everything else it calls is known.
    const DialectContext context{
        [&](const std::string& name) { return name == upperName || connection.isRoutine(name); }};
    std::vector<std::string> sql;
    for (const std::string& statement : statementsOf(body)) {
        // Each piece must translate to plain SQL; a block, SET ROLE or CREATE SEQUENCE is refused.
        const Translation tr = translatePostgres(statement, context, true);
        if (tr.kind != Translation::Kind::Sql)
            throw Error("routine " + upperName + ": its body holds statements only");
        if (tr.sql.find(kQuote) != std::string::npos)
            throw Error("routine " + upperName + ": its body holds " + kQuote);
        sql.push_back(tr.sql);
    }
    if (kind == catalog::RoutineKind::Function && (sql.size() != 1 || !isQuery(sql.front())))
        throw Error("routine " + upperName + ": a function's body is one SELECT");

    // Only an idle session gets a transaction of its own; otherwise the caller's is joined and
    // left to the caller on failure.
    const bool own = PQtransactionStatus(conn) == PQTRANS_IDLE;
    if (own)
        connection.exec("BEGIN");
    try {
        connection.exec("CREATE SCHEMA IF NOT EXISTS " + quotedName(conn, schema));
        // Statements are described in body order, so result ends as the last statement's first
        // column type, which a function has only one of.
        Creation creation(connection, upperName, paramCount);
        Oid result = kUnknownOid;
        for (const std::string& s : sql)
            result = creation.describe(s);
        const std::string arguments = creation.signature();
        const std::string returns = kind == catalog::RoutineKind::Function
                                        ? declaredType(conn, result)
                                        : std::string("void");
        // Dropping first keeps a changed signature from standing beside the new function as an
        // overload.
        dropOtherSignatures(connection, conn, schema, function, arguments, returns);
        // The search_path is pinned on the function so its names resolve the same whatever the
        // caller's path.
        connection.exec("CREATE OR REPLACE FUNCTION " + quotedName(conn, schema) + "." +
                        quotedName(conn, function) + "(" + arguments + ") RETURNS " + returns +
                        " LANGUAGE plpgsql SET search_path = public, vorna_engine, pg_catalog AS " +
                        kQuote + plpgsqlBody(kind, sql) + kQuote);
        // Keyed by name: one catalog row per routine, holding the Oracle body as given.
        run(conn,
            "INSERT INTO vorna_engine.routine (name, kind, param_count, body)"
            " VALUES ($1, $2, $3, $4) ON CONFLICT (name) DO UPDATE SET kind = EXCLUDED.kind,"
            " param_count = EXCLUDED.param_count, body = EXCLUDED.body",
            {upperName, kind == catalog::RoutineKind::Function ? "FUNCTION" : "PROCEDURE",
             std::to_string(paramCount), body});
        if (own)
            connection.exec("COMMIT");
    } catch (...) {
        if (own) {
            // The rollback's own outcome is ignored, so the original error is what propagates.
            PGresult* undo = PQexec(conn, "ROLLBACK");
            PQclear(undo);
        }
        throw;
    }
    // Only this connection reloads here, so its next translations read the new name as a routine.
    connection.reloadRoutines();
}

} // namespace vorna::engine
