/*
 * Converts between engine Values and SQLite values. On the way in, text that has the full
 * timestamp shape becomes a DateTime; on the way out, nulls and empty text become SQL NULL.
 */
#include "sqlite_values.h"

#include <sqlite3.h>

namespace vorna::engine {

// Checks only the shape "dddd-dd-dd dd:dd:dd": digits where shape has 'd' and the exact separators
// elsewhere. Field ranges are left to DateTime::parse. t must hold n bytes.
bool looksLikeDate(const unsigned char* t, int n) {
    if (n != 19)
        return false;
    static const char shape[] = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        const bool digit = t[i] >= '0' && t[i] <= '9';
        if (shape[i] == 'd' ? !digit : t[i] != static_cast<unsigned char>(shape[i]))
            return false;
    }
    return true;
}

Value fromSqliteValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(v));
    case SQLITE_NULL:
        return Value();
    default: {
        const auto* text = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        // Parsing the C string is enough here, because the shape check has already fixed the
        // length at 19 bytes.
        if (looksLikeDate(text, n))
            if (auto d = DateTime::parse(reinterpret_cast<const char*>(text)))
                return Value(*d);
        return Value(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)));
    }
    }
}

// A typed null and empty text both become SQL NULL. A DateTime is written as its timestamp text,
// which looksLikeDate reads back.
void setResult(sqlite3_context* ctx, const Value& v) {
    switch (v.type()) {
    case ValueType::Integer:
        if (!v.isNull()) {
            sqlite3_result_int64(ctx, v.toInt());
            return;
        }
        break;
    case ValueType::Float:
        if (!v.isNull()) {
            sqlite3_result_double(ctx, v.toDouble());
            return;
        }
        break;
    case ValueType::Text:
    case ValueType::DateTime:
        if (!v.isNull()) {
            const std::string s = v.toText();
            if (!s.empty()) {
                sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                return;
            }
        }
        break;
    default:
        break;
    }
    sqlite3_result_null(ctx);
}

} // namespace vorna::engine
