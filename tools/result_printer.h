// Prints a query's rows as vorna-sql shows them: a header of column names, then one line per
// row, tab-separated; NULL as empty, dates as "YYYY-MM-DD HH:MM:SS", numbers without spurious
// digits.
#pragma once

#include "platform/engine/statement.h"

#include <functional>
#include <ostream>
#include <string>

namespace vorna::tools {

std::string displayText(const engine::Value& value);
// Steps the statement to its end; returns the number of rows printed.
long long printRows(engine::Statement& statement, std::ostream& out);
// The same, each row printed as soon as it is read (nothing is kept); the stream is chosen once
// the statement has run its first step: `whereTo()` is asked then, and only then.
long long printRows(engine::Statement& statement, const std::function<std::ostream&()>& whereTo);

} // namespace vorna::tools
