/*
 * Prepares the engine's SQLite translation of a statement once, with SQLITE_PREPARE_PERSISTENT,
 * and then runs it again and again. bind resets the statement and binds by parameter name; readAll
 * or hasRow steps it and resets it once more, leaving it ready for the next bind. Values are bound
 * according to their engine type, and every column read goes through benchmarkSink so the work is
 * not optimised away.
 */
#include "raw_statement.h"

#include "platform/engine/connection.h"

#include <QString>

#include <stdexcept>

namespace vorna::bench {
namespace {

// ":id" becomes "ID". Given names are upper-cased too, so "id", "Id" and "ID" all match.
std::string upperName(const char* parameter) {
    return QString::fromUtf8(parameter + 1).toUpper().toStdString(); // skip ':' / '@' / '$'
}

void bindValue(sqlite3_stmt* statement, int index, const engine::Value& value) {
    switch (value.type()) {
    case engine::ValueType::Integer:
        // A null of any type leaves the switch and falls through to sqlite3_bind_null at the end.
        if (!value.isNull()) {
            sqlite3_bind_int64(statement, index, value.toInt());
            return;
        }
        break;
    case engine::ValueType::Float:
        if (!value.isNull()) {
            sqlite3_bind_double(statement, index, value.toDouble());
            return;
        }
        break;
    case engine::ValueType::Text:
    case engine::ValueType::DateTime:
        if (!value.isNull()) {
            // A DateTime is bound as its text form. SQLITE_TRANSIENT makes SQLite copy the bytes,
            // since `text` is destroyed at the end of this block.
            const std::string text = value.type() == engine::ValueType::DateTime
                                         ? value.toDateTime().toText()
                                         : value.toText();
            sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
            return;
        }
        break;
    default:
        break;
    }
    sqlite3_bind_null(statement, index);
}

} // namespace

RawStatement::RawStatement(sqlite3* handle, const std::string& oracleText) {
    // Throws with SQLite's message and the translated SQL when preparing fails, so the constructor
    // never yields an unprepared statement.
    const std::string sql = engine::Connection::translate(oracleText);
    if (sqlite3_prepare_v3(handle, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement_,
                           nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("raw prepare failed: ") + sqlite3_errmsg(handle) +
                                 "\n" + sql);
}

RawStatement::~RawStatement() {
    sqlite3_finalize(statement_);
}

void RawStatement::bind(const std::vector<std::pair<std::string, engine::Value>>& values) {
    // sqlite3_reset keeps earlier bindings, so a parameter absent from `values` keeps the value of
    // the previous call.
    sqlite3_reset(statement_);
    // Parameter indexes run from 1 to the count. An anonymous "?" has no name and is skipped.
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement_); ++i) {
        const char* parameter = sqlite3_bind_parameter_name(statement_, i);
        if (!parameter)
            continue;
        const std::string name = upperName(parameter);
        if (name == "VORNA_SYSDATE_") {
            bindValue(statement_, i, engine::DateTime::nowLocal());
            continue;
        }
        // Every given pair is checked; when two match the same name, the later one wins.
        for (const auto& [given, value] : values)
            if (QString::fromStdString(given).toUpper().toStdString() == name)
                bindValue(statement_, i, value);
    }
}

long long RawStatement::readAll() {
    long long rows = 0;
    const int columns = sqlite3_column_count(statement_);
    // Stepping stops on SQLITE_DONE or on an error alike; the count is the number of rows seen
    // until then.
    while (sqlite3_step(statement_) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement_, c)) {
            case SQLITE_INTEGER:
                benchmarkSink(sqlite3_column_int64(statement_, c));
                break;
            case SQLITE_FLOAT:
                // The float is truncated only to feed the sink.
                benchmarkSink(static_cast<long long>(sqlite3_column_double(statement_, c)));
                break;
            case SQLITE_TEXT: {
                // Read as the application would: into a string of its own.
                std::string text(reinterpret_cast<const char*>(sqlite3_column_text(statement_, c)),
                                 sqlite3_column_bytes(statement_, c));
                benchmarkSink(static_cast<long long>(text.size()));
                break;
            }
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_reset(statement_);
    return rows;
}

bool RawStatement::hasRow() {
    // Only the first step runs; the reset leaves the rest of the result unread.
    const bool row = sqlite3_step(statement_) == SQLITE_ROW;
    sqlite3_reset(statement_);
    return row;
}

} // namespace vorna::bench
