/*
 * Implements Oracle-dialect SQL functions as SQLite callbacks and registers them on a connection.
 * Each function registered through create gets the connection's Session as user data.
 * VORNA_ENGINE_SESSION is registered with a destructor, so the session lives until SQLite destroys
 * that function. Most callbacks turn a NULL argument into a NULL result and return text through
 * resultText, which maps the empty text to NULL. Numeric work goes through numberOf and
 * setNumberResult, with thrown errors reported as SQLite errors. Sequences are read and advanced
 * through the VORNA_ENGINE_SEQUENCE table, and user routines are registered by name through
 * registerRoutineFunction.
 */
#include "functions.h"

#include "arithmetic.h"
#include "session.h"
#include "sqlite_values.h"
#include "statement_handle.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace vorna::engine {

namespace {

// Valid only for functions registered through create. routineFunction's user data is a name
// instead.
Session* session(sqlite3_context* ctx) {
    return static_cast<Session*>(sqlite3_user_data(ctx));
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    if (s.empty())
        sqlite3_result_null(ctx); // Oracle: the empty text is NULL
    else
        sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

std::string text(sqlite3_value* v) {
    // Numbers come back as SQLite's text form of them, and NULL gives the empty text. The byte
    // count is read after the text so it counts the converted UTF-8, and embedded NUL bytes are
    // kept.
    const auto* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

bool asNumber(sqlite3_value* v, double& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        // Text counts as a number only when strtod uses all of it except trailing blanks: "12 "
        // gives 12, while "12a" and "" fail. Leading whitespace is skipped by strtod itself.
        const std::string s = text(v);
        char* end = nullptr;
        out = std::strtod(s.c_str(), &end);
        while (end && *end == ' ')
            ++end;
        return end != s.c_str() && end && *end == '\0';
    }
    default:
        return false;
    }
}

// Oracle compares a number with a text by converting the text to a number.
bool sameValue(sqlite3_value* a, sqlite3_value* b) {
    // Two NULLs count as the same, as DECODE needs, unlike the = operator.
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return ta == tb;
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    // When either side is numeric, both are compared as doubles, so 1 matches '1.0'. A non-numeric
    // text never matches a number.
    if (na || nb) {
        double x, y;
        return asNumber(a, x) && asNumber(b, y) && x == y;
    }
    return text(a) == text(b);
}

// DECODE; VORNA_DECODE_TEXT is DECODE whose first result is written NULL, which makes every
// result a text in Oracle.
template <bool TextResult> void decode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3) {
        sqlite3_result_error(ctx, "DECODE needs at least three arguments", -1);
        return;
    }
    sqlite3_value* result = nullptr;
    // Pairs start at argv[1] as search, result, search, result, and the first match wins.
    for (int i = 1; i + 1 < argc && !result; i += 2)
        if (sameValue(argv[0], argv[i]))
            result = argv[i + 1];
    // An even count leaves one argument after the pairs as the default. DECODE(x, 1, 'a', 'b') has
    // argc 4 and falls back to 'b'.
    if (!result && argc % 2 == 0)
        result = argv[argc - 1];
    if (!result || sqlite3_value_type(result) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The result takes the type of the first result, as in Oracle.
    const int type = TextResult ? SQLITE_TEXT : sqlite3_value_type(argv[2]);
    const int actual = sqlite3_value_type(result);
    const bool numeric = actual == SQLITE_INTEGER || actual == SQLITE_FLOAT;
    // A numeric first result turns a text result into a number: DECODE(x, 1, 5, '7') gives 7. A
    // text that is not numeric ends in the error numberOf throws.
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && actual == SQLITE_TEXT) {
        try {
            setNumberResult(ctx, *numberOf(result));
        } catch (const std::exception& e) {
            sqlite3_result_error(ctx, e.what(), -1);
        }
        return;
    }
    // A text first result turns a numeric result into text through Value's toText().
    if (type == SQLITE_TEXT && numeric)
        return resultText(ctx, fromSqliteValue(result).toText());
    sqlite3_result_value(ctx, result);
}

void trunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const std::string s = text(v);
        // Text that reads as a date is truncated as a date. Any other text falls through to
        // numeric truncation.
        if (auto d = DateTime::parse(s)) {
            std::string fmt = argc > 1 ? text(argv[1]) : "DD";
            for (char& c : fmt)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            DateTime r = d->dateOnly();
            // MM, MON and MONTH go to the first of the month, and YYYY, YEAR and YY to the first
            // of the year. DD, DDD and J keep r as dateOnly() gives it.
            if (fmt == "MM" || fmt == "MONTH" || fmt == "MON")
                r = DateTime::fromParts(d->year(), d->month(), 1);
            else if (fmt == "YYYY" || fmt == "YEAR" || fmt == "YY")
                r = DateTime::fromParts(d->year(), 1, 1);
            else if (fmt != "DD" && fmt != "DDD" && fmt != "J") {
                sqlite3_result_error(ctx, ("TRUNC: unsupported date format " + fmt).c_str(), -1);
                return;
            }
            resultText(ctx, r.toText());
            return;
        }
    }
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Places are truncated toward zero and clamped to ±1000 before the int cast, so TRUNC(123.456,
    // 1.9) uses 1 place, and a huge second argument cannot overflow the cast.
    const double places = argc > 1 ? std::trunc(sqlite3_value_double(argv[1])) : 0;
    try {
        // v is not NULL here, so numberOf either gives a number or throws for non-numeric text.
        setNumberResult(
            ctx, numberOf(v)->truncated(static_cast<int>(std::clamp(places, -1000.0, 1000.0))));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void substr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        (argc > 2 && sqlite3_value_type(argv[2]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Positions count QString's UTF-16 units, not UTF-8 bytes.
    const QString s = QString::fromUtf8(text(argv[0]));
    // The cast truncates a fractional start: 2.7 starts at 2.
    qsizetype start = static_cast<qsizetype>(sqlite3_value_double(argv[1]));
    // A start of 0 acts as 1, and a negative start counts from the end: SUBSTR('abcde', -2) starts
    // at 4 and gives 'de'.
    if (start == 0)
        start = 1;
    if (start < 0)
        start = s.size() + start + 1;
    // A start outside the text gives NULL, and so does a length below 1.
    if (start < 1 || start > s.size()) {
        sqlite3_result_null(ctx);
        return;
    }
    qsizetype len = s.size() - start + 1;
    if (argc > 2) {
        const double l = sqlite3_value_double(argv[2]);
        if (l < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        len = std::min<qsizetype>(len, static_cast<qsizetype>(l));
    }
    resultText(ctx, s.mid(start - 1, len).toStdString());
}

void upper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, QString::fromUtf8(text(argv[0])).toUpper().toStdString());
}

void lower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, QString::fromUtf8(text(argv[0])).toLower().toStdString());
}

// Oracle's TRANSLATE(s, from, to): each character of `from` in `s` becomes the character at
// its place in `to`, or goes when `to` is shorter; NULL when any argument is.
void translateCharacters(sqlite3_context* ctx, int, sqlite3_value** argv) {
    for (int k = 0; k < 3; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    // UTF-32 makes each character one element. A character listed twice in from uses its first
    // place.
    const std::u32string from = QString::fromUtf8(text(argv[1])).toStdU32String();
    const std::u32string to = QString::fromUtf8(text(argv[2])).toStdU32String();
    std::u32string out;
    for (const char32_t c : QString::fromUtf8(text(argv[0])).toStdU32String()) {
        const std::size_t at = from.find(c);
        if (at == std::u32string::npos)
            out += c;
        else if (at < to.size())
            out += to[at];
    }
    resultText(ctx, QString::fromStdU32String(out).toStdString());
}

template <bool Left, bool Right> void trim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string s = text(argv[0]);
    // Only blanks are removed, not tabs or other whitespace. A text of blanks alone becomes empty,
    // and so NULL.
    size_t b = 0, e = s.size();
    if (Left)
        while (b < e && s[b] == ' ')
            ++b;
    if (Right)
        while (e > b && s[e - 1] == ' ')
            --e;
    resultText(ctx, s.substr(b, e - b));
}

void user(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, session(ctx)->user);
}

void sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    try {
        resultText(ctx, session(ctx)->sysdate().toText());
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Why a sequence row gave no next number: it is missing, or its next step would leave the
// whole numbers (SQLite would turn the sum into an inexact real) or not move at all. Reading
// the row can fail too: then that failure is the reason.
std::string noNextNumber(sqlite3* db, const std::string& name) {
    // Runs only after NEXTVAL's advancing UPDATE matched no row. It reads INCREMENT_BY to tell a
    // missing sequence from a zero increment. For a nonzero increment, the sum was not an integer,
    // so the message is the ORA-08004 exhaustion error.
    StatementHandle st;
    if (tryPrepareStatement(db, "SELECT INCREMENT_BY FROM VORNA_ENGINE_SEQUENCE WHERE NAME = ?1",
                            st) != SQLITE_OK)
        return sqlite3_errmsg(db);
    sqlite3_bind_text(st.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE)
        return "sequence " + name + " does not exist";
    if (rc != SQLITE_ROW)
        return sqlite3_errmsg(db);
    const std::int64_t increment = sqlite3_column_int64(st.get(), 0);
    if (increment == 0)
        return "ORA-04002: INCREMENT deve ser um inteiro diferente de zero (sequência " + name +
               ")";
    return "ORA-08004: a sequência " + name + ".NEXTVAL " +
           (increment > 0 ? "excede MAXVALUE" : "fica abaixo de MINVALUE") +
           " e não pode ser instanciada";
}

void sequenceValue(sqlite3_context* ctx, sqlite3_value** argv, bool next) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const std::string name = text(argv[0]);
    // The advance happens only while the sum stays a whole number: past the largest or the
    // smallest one the sequence is exhausted, it never wraps or rounds.
    const char* sql = next ? "UPDATE VORNA_ENGINE_SEQUENCE SET LAST_VALUE = LAST_VALUE + "
                             "INCREMENT_BY WHERE NAME = ?1 AND INCREMENT_BY <> 0 AND "
                             "typeof(LAST_VALUE + INCREMENT_BY) = 'integer' RETURNING LAST_VALUE"
                           : "SELECT LAST_VALUE FROM VORNA_ENGINE_SEQUENCE WHERE NAME = ?1";
    StatementHandle st;
    int rc = tryPrepareStatement(db, sql, st);
    if (rc != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        sqlite3_result_error_code(ctx, rc);
        return;
    }
    sqlite3_bind_text(st.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st.get());
    const bool found = rc == SQLITE_ROW;
    // The value is read from the first row before the statement is stepped on.
    const std::int64_t value = found ? sqlite3_column_int64(st.get(), 0) : 0;
    // The advance is only done once the statement has ended (outside a transaction that is
    // also its commit): a number whose advance failed must never be handed out.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(st.get());
    // On a clean end, finalize's code takes the place of SQLITE_DONE, so an error surfacing there
    // is still reported.
    if (rc == SQLITE_DONE)
        rc = sqlite3_finalize(st.release()); // a failed commit of the advance shows here
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        sqlite3_result_error_code(ctx, rc);
    } else if (!found) {
        const std::string why =
            next ? noNextNumber(db, name) : "sequence " + name + " does not exist";
        sqlite3_result_error(ctx, why.c_str(), -1);
    } else {
        sqlite3_result_int64(ctx, value);
    }
}

void nextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sequenceValue(ctx, argv, true);
}
void currval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sequenceValue(ctx, argv, false);
}

void sessionSet(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Stores the value under its name in the session and returns it, so it can sit inside a
    // SELECT. VORNA_SESSION_GET with the same name reads it back, and unknown names give NULL.
    session(ctx)->values[text(argv[0])] = fromSqliteValue(argv[1]);
    sqlite3_result_value(ctx, argv[1]);
}

void sessionGet(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto& values = session(ctx)->values;
    auto it = values.find(text(argv[0]));
    if (it == values.end())
        sqlite3_result_null(ctx);
    else
        setResult(ctx, it->second);
}

void raiseApplicationError(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Only the message argument is used as the error text. The first argument is not read.
    const std::string message = text(argv[1]);
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

void toNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // NULL is handled first because the result of numberOf is dereferenced without a check.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    try {
        setNumberResult(ctx, *numberOf(argv[0]));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// TO_DATE with the formats the host's statements use.
void toDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string s = text(argv[0]);
    // Without a format, the text is parsed as YYYY-MM-DD HH24:MI:SS.
    std::string fmt = argc > 1 ? text(argv[1]) : "YYYY-MM-DD HH24:MI:SS";
    for (char& c : fmt)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::optional<DateTime> d;
    // Only the format's prefix and the input's slash positions are checked. DD/MM/YYYY plus the
    // rest of the text becomes YYYY-MM-DD plus that rest, before it is parsed. Other formats give
    // the mismatch error.
    if (fmt.rfind("DD/MM/YYYY", 0) == 0 && s.size() >= 10 && s[2] == '/' && s[5] == '/') {
        std::string iso =
            s.substr(6, 4) + "-" + s.substr(3, 2) + "-" + s.substr(0, 2) + s.substr(10);
        d = DateTime::parse(iso);
    } else if (fmt.rfind("YYYY-MM-DD", 0) == 0) {
        d = DateTime::parse(s);
    }
    if (!d)
        return sqlite3_result_error(ctx, ("date '" + s + "' does not match format " + fmt).c_str(),
                                    -1);
    resultText(ctx, d->toText());
}

void toChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const Value v = fromSqliteValue(argv[0]);
    // Only a date value with a format is formatted by pattern. Other values, or a call without a
    // format, use the value's own text. Three patterns are known, and others are an error.
    if (argc > 1 && v.type() == ValueType::DateTime) {
        std::string fmt = text(argv[1]);
        for (char& c : fmt)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const DateTime d = v.toDateTime();
        char buf[40];
        if (fmt == "DD/MM/YYYY")
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day(), d.month(), d.year());
        else if (fmt == "DD/MM/YYYY HH24:MI:SS")
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.day(), d.month(),
                          d.year(), d.hour(), d.minute(), d.second());
        else if (fmt == "YYYY-MM-DD")
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
        else
            return sqlite3_result_error(ctx, ("TO_CHAR: unsupported format " + fmt).c_str(), -1);
        return resultText(ctx, buf);
    }
    resultText(ctx, v.toText());
}

// REPLACE with a NULL or missing replacement removes the searched text, as in Oracle.
void replace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::string s = text(argv[0]);
    const std::string from = text(argv[1]);
    const std::string to = argc > 2 ? text(argv[2]) : std::string();
    // An empty search text, including a NULL one since text() gives empty, returns the source
    // unchanged.
    if (from.empty())
        return resultText(ctx, s);
    std::string out;
    size_t pos = 0;
    // The search resumes after each hit, so inserted text is never searched again: REPLACE('aaa',
    // 'aa', 'b') gives 'ba'.
    for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size())
        out += s.substr(pos, hit - pos) + to;
    out += s.substr(pos);
    resultText(ctx, out);
}

void routineFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Here the user data is the routine's name, not a Session. The session is looked up from the
    // connection.
    auto* name = static_cast<const std::string*>(sqlite3_user_data(ctx));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    Session* s = Session::find(db);
    std::vector<Value> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(fromSqliteValue(argv[i]));
    // Errors thrown while finding or running the body become SQLite errors.
    try {
        std::shared_ptr<Program> body = s->functionProgram(*name);
        if (!body)
            return sqlite3_result_error(ctx, ("function " + *name + " does not exist").c_str(), -1);
        setResult(ctx, s->runFunctionBody(*name, std::move(body), args));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Destructor for VORNA_ENGINE_SESSION's user data, the only registration here that frees the
// Session.
void dropSession(void* p) {
    delete static_cast<Session*>(p);
}

void create(sqlite3* db, const char* name, int args, void* data,
            void (*fn)(sqlite3_context*, int, sqlite3_value**), bool deterministic) {
    // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments and allows the function
    // in indexes. Functions reading the session, clock or tables are registered without it.
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, name, args, flags, data, fn, nullptr, nullptr, nullptr);
}

} // namespace

// Names registered with two argument counts, such as TRUNC and SUBSTR, become separate SQLite
// functions chosen by the number of arguments. Names that SQLite also defines, such as UPPER and
// REPLACE, are replaced by these on this connection.
void registerDialectFunctions(sqlite3* db, Session* s) {
    registerArithmeticFunctions(db);
    create(db, "DECODE", -1, s, decode<false>, true);
    create(db, "VORNA_DECODE_TEXT", -1, s, decode<true>, true);
    create(db, "TRUNC", 1, s, trunc, true);
    create(db, "TRUNC", 2, s, trunc, true);
    create(db, "SUBSTR", 2, s, substr, true);
    create(db, "SUBSTR", 3, s, substr, true);
    create(db, "UPPER", 1, s, upper, true);
    create(db, "LOWER", 1, s, lower, true);
    create(db, "TRANSLATE", 3, s, translateCharacters, true);
    create(db, "TRIM", 1, s, trim<true, true>, true);
    create(db, "LTRIM", 1, s, trim<true, false>, true);
    create(db, "RTRIM", 1, s, trim<false, true>, true);
    create(db, "REPLACE", 2, s, replace, true);
    create(db, "REPLACE", 3, s, replace, true);
    create(db, "VORNA_USER", 0, s, user, false);
    create(db, "VORNA_SYSDATE", 0, s, sysdate, false);
    create(db, "VORNA_NEXTVAL", 1, s, nextval, false);
    create(db, "VORNA_CURRVAL", 1, s, currval, false);
    create(db, "VORNA_SESSION_SET", 2, s, sessionSet, false);
    create(db, "VORNA_SESSION_GET", 1, s, sessionGet, false);
    create(db, "RAISE_APPLICATION_ERROR", 2, s, raiseApplicationError, false);
    create(db, "TO_NUMBER", 1, s, toNumber, true);
    create(db, "TO_DATE", 1, s, toDate, true);
    create(db, "TO_DATE", 2, s, toDate, true);
    create(db, "TO_CHAR", 1, s, toChar, true);
    create(db, "TO_CHAR", 2, s, toChar, true);
    // Owns the session: SQLite drops it when the handle is finally closed.
    sqlite3_create_function_v2(db, "VORNA_ENGINE_SESSION", 0, SQLITE_UTF8, s, user, nullptr,
                               nullptr, dropSession);
}

void registerRoutineFunction(sqlite3* db, Session*, const char* name, int paramCount) {
    // The name is copied to the heap and freed by the lambda when SQLite destroys the function, on
    // re-registration or close. The Session argument is not used.
    auto* owned = new std::string(name);
    sqlite3_create_function_v2(db, name, paramCount, SQLITE_UTF8, owned, routineFunction, nullptr,
                               nullptr, [](void* p) { delete static_cast<std::string*>(p); });
}

} // namespace vorna::engine
