// Oracle's arithmetic on SQLite values: numbers as exact decimals, dates moved by days, ||
// joining texts with NULL as empty, as the calls of kCalcFunction ask (dialect/calc_call.h).
#pragma once

#include "decimal.h"
#include "platform/engine/dialect/calc_call.h"

#include <optional>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace vorna::engine {

// VORNA_CALC, VORNA_TRIM, ABS, ROUND of numbers, SUM and AVG over decimals.
void registerArithmeticFunctions(sqlite3* db);

// A value as a number: nothing for NULL; numeric text converts, other text throws ORA-01722.
std::optional<Decimal> numberOf(sqlite3_value* value);
// A result number: a 64-bit integer when whole and in range, otherwise the nearest double. A
// whole number beyond 64 bits is kept only when it has at most 15 significant digits (a double
// holds and shows it exactly); otherwise it is an overflow error, never a different number.
void setNumberResult(sqlite3_context* ctx, const Decimal& number);

} // namespace vorna::engine
