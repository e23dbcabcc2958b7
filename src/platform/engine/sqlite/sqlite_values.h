// Conversions between engine values and SQLite's, with the dialect's rules.
#pragma once

#include "platform/engine/value.h"

struct sqlite3_value;
struct sqlite3_context;

namespace vorna::engine {

Value fromSqliteValue(sqlite3_value* v);
void setResult(sqlite3_context* ctx, const Value& v);
bool looksLikeDate(const unsigned char* text, int bytes);

} // namespace vorna::engine
