// The call that carries Oracle's arithmetic: the translator turns each expression of + - * / ||
// and unary minus into one call of kCalcFunction, so that intermediate results keep every digit:
//
//     a * (b - c) || 'x'   ->   VORNA_CALC('...-*.|', a, b, c, 'x')
//
// The program (first argument) is postfix: '.' takes the next operand; '+', '-', '*', '/'
// and '|' (concatenation) combine the two values on top; 'n' negates and 'r' takes the
// reciprocal of the value on top. The embedded engine registers the function (sqlite/arithmetic).
#pragma once

namespace vorna::engine {

inline constexpr const char* kCalcFunction = "VORNA_CALC";
// Operands of one call; SQLite takes at most 127 arguments, the program is one of them.
inline constexpr int kMaxCalcOperands = 99;

} // namespace vorna::engine
