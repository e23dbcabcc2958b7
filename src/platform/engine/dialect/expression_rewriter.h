// Rewrites the expressions of a statement for SQLite, in one pass over its tokens:
// - + - * / || and unary minus, with Oracle's precedence (unary, then * /, then + - || from left
//   to right), become calls of the arithmetic function (see arithmetic.h); long chains are
//   split so that no call takes more operands than SQLite allows and calls nest only a few deep;
// - TRIM([LEADING | TRAILING | BOTH] [c] FROM s) becomes VORNA_TRIM(mode, c, s).
// Everything else is copied as it is. Time and memory grow linearly with the statement.
#pragma once

#include "tokenizer.h"

#include <vector>

namespace vorna::engine {

// With `arithmetic` false (table and view definitions, which other tools may read) only || is
// rewritten.
std::vector<Token> rewriteExpressions(std::vector<Token> tokens, bool arithmetic);

} // namespace vorna::engine
