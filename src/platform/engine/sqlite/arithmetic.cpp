/*
 * Implements the SQL functions that give SQLite the dialect's number, date and text arithmetic.
 * VORNA_CALC evaluates a postfix program over its arguments. ABS, ROUND, VORNA_TRIM, SUM and AVG
 * are added as scalar and window functions on a handle. Operands stay as raw sqlite3_value
 * pointers until an operator resolves them as integer, Decimal, date or text, so 64-bit integer
 * math is used while it stays exact and Decimal takes over on overflow or fractions. Every
 * function catches exceptions and reports them as SQLite errors, and numeric results go through
 * setNumberResult, which picks an integer, a double or an overflow error.
 * registerArithmeticFunctions must run on a handle before its statements call these names.
 */
#include "arithmetic.h"

#include "platform/engine/error.h"
#include "platform/engine/value.h"
#include "sqlite_values.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace vorna::engine {

namespace {

// A whole double below this magnitude converts to int64 without loss.
constexpr double kExactDoubleLimit = 9007199254740992.0; // 2^53

// Copies the value's text using its byte length, so embedded zero bytes are kept; a NULL text
// pointer gives the empty string.
std::string textOf(sqlite3_value* v) {
    const auto* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

Error typeError(const char* what) {
    return Error(std::string(kInconsistentTypes) + what);
}

// One value on the evaluation stack. Operands stay raw until an operator says whether it
// needs them as numbers or as text.
struct Operand {
    // Raw means not yet classified. Text comes only from ||, and is parsed again if a later
    // operator needs a number.
    enum class Kind { Raw, Null, Integer, Number, Date, Text };
    Kind kind = Kind::Null;
    sqlite3_value* raw = nullptr;
    std::int64_t integer = 0; // Integer; Date: seconds since the epoch
    Decimal number;
    std::string text;

    static Operand ofInteger(std::int64_t v) {
        Operand o;
        o.kind = Kind::Integer;
        o.integer = v;
        return o;
    }
    static Operand ofNumber(Decimal d) {
        Operand o;
        o.kind = Kind::Number;
        o.number = std::move(d);
        return o;
    }
    static Operand ofDate(std::int64_t seconds) {
        Operand o;
        o.kind = Kind::Date;
        o.integer = seconds;
        return o;
    }
    bool isNull() const { return kind == Kind::Null; }
    bool isDate() const { return kind == Kind::Date; }

    // Resolves a raw operand for arithmetic: a number or a date, or NULL.
    void forArithmetic() {
        // A Text operand, such as the result of '1'||'2', is parsed here. It is then no longer
        // Raw, so the return below ends the call.
        if (kind == Kind::Text)
            resolveText(text);
        if (kind != Kind::Raw)
            return;
        switch (sqlite3_value_type(raw)) {
        case SQLITE_NULL:
            kind = Kind::Null;
            break;
        case SQLITE_INTEGER:
            kind = Kind::Integer;
            integer = sqlite3_value_int64(raw);
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(raw);
            // A whole double below 2^53 becomes an Integer so the integer paths stay exact: 3.0
            // yields 3, while 2.5 or 1e20 become Decimal.
            if (d == std::trunc(d) && std::fabs(d) < kExactDoubleLimit) {
                kind = Kind::Integer;
                integer = static_cast<std::int64_t>(d);
            } else {
                kind = Kind::Number;
                number = Decimal::fromDouble(d);
            }
            break;
        }
        case SQLITE_TEXT:
            resolveText(textOf(raw));
            break;
        // Blobs and any other storage class are rejected as not numbers.
        default:
            throw Error(invalidNumberMessage("(blob)"));
        }
    }

    // Text that looks like a date and parses becomes a Date in seconds. Any other text must parse
    // as a Decimal, or an invalid-number error carrying the text is thrown.
    void resolveText(const std::string& s) {
        if (looksLikeDate(reinterpret_cast<const unsigned char*>(s.data()),
                          static_cast<int>(s.size())))
            if (auto d = DateTime::parse(s)) {
                kind = Kind::Date;
                integer = d->secondsSinceEpoch();
                return;
            }
        auto n = Decimal::parse(s);
        if (!n)
            throw Error(invalidNumberMessage(s));
        kind = Kind::Number;
        number = std::move(*n);
    }

    // Meaningful only for Integer and Number kinds; every caller resolves with forArithmetic
    // first.
    Decimal asDecimal() const { return kind == Kind::Integer ? Decimal(integer) : number; }

    // The text || joins; NULL is empty.
    std::string asText() const {
        // Raw operands are read straight from SQLite without parsing. NULL gives empty, a float
        // goes through formatNumber, and integers and text use SQLite's text form.
        switch (kind) {
        case Kind::Raw:
            switch (sqlite3_value_type(raw)) {
            case SQLITE_NULL:
                return {};
            case SQLITE_FLOAT:
                return formatNumber(sqlite3_value_double(raw));
            default:
                return textOf(raw);
            }
        case Kind::Null:
            return {};
        case Kind::Integer:
            return std::to_string(integer);
        case Kind::Number:
            return number.toText();
        case Kind::Date:
            return DateTime::fromSecondsSinceEpoch(integer).toText();
        case Kind::Text:
            return text;
        }
        return {};
    }
};

// Rejects a result whose calendar year is 0 or outside -4712..9999, judged on the shifted moment.
std::int64_t checkedDate(std::int64_t seconds) {
    const int year = DateTime::fromSecondsSinceEpoch(seconds).year();
    if (year < -4712 || year > 9999 || year == 0)
        throw Error(kDateOutOfRange);
    return seconds;
}

// date + days, to the nearest second.
Operand shiftDate(std::int64_t seconds, const Operand& days, bool backwards) {
    if (days.isDate())
        throw typeError(backwards ? "DATE - DATE exige duas datas" : "DATE + DATE");
    // Days become seconds rounded to the nearest second, so 0.5 gives 43200 and 1/86400 gives 1. A
    // shift that does not fit int64, or passes the ten-thousand-year bound, is out of range.
    const auto shift = (days.asDecimal() * Decimal(86400)).rounded(0).toInt64();
    constexpr std::int64_t kTenThousandYears = 400000000000LL;
    if (!shift || *shift > kTenThousandYears || *shift < -kTenThousandYears)
        throw Error(kDateOutOfRange);
    return Operand::ofDate(checkedDate(seconds + (backwards ? -*shift : *shift)));
}

// Both operands are resolved in place, so a Raw or Text slot on the stack is changed by the call.
// NULL on either side gives NULL before any type check.
Operand add(Operand& a, Operand& b, bool subtract) {
    a.forArithmetic();
    b.forArithmetic();
    if (a.isNull() || b.isNull())
        return Operand();
    if (a.isDate() && b.isDate()) {
        if (!subtract)
            throw typeError("DATE + DATE");
        // DATE - DATE yields the gap in days, so two moments 36 hours apart give 1.5.
        return Operand::ofNumber(Decimal(a.integer - b.integer) / Decimal(86400));
    }
    if (a.isDate())
        return shiftDate(a.integer, b, subtract);
    if (b.isDate()) {
        if (subtract)
            throw typeError("NUMBER - DATE");
        // NUMBER + DATE shifts the date just as DATE + NUMBER does.
        return shiftDate(b.integer, a, false);
    }
    // On int64 overflow the integer branch falls through to Decimal, so 2^62 + 2^62 comes out
    // exact rather than wrapped.
    if (a.kind == Operand::Kind::Integer && b.kind == Operand::Kind::Integer) {
        std::int64_t r;
        if (!(subtract ? __builtin_sub_overflow(a.integer, b.integer, &r)
                       : __builtin_add_overflow(a.integer, b.integer, &r)))
            return Operand::ofInteger(r);
    }
    return Operand::ofNumber(subtract ? a.asDecimal() - b.asDecimal()
                                      : a.asDecimal() + b.asDecimal());
}

Operand multiply(Operand& a, Operand& b, bool divide) {
    a.forArithmetic();
    b.forArithmetic();
    if (a.isNull() || b.isNull())
        return Operand();
    if (a.isDate() || b.isDate())
        throw typeError(divide ? "uma data não pode ser dividida"
                               : "uma data não pode ser multiplicada");
    if (a.kind == Operand::Kind::Integer && b.kind == Operand::Kind::Integer) {
        std::int64_t r;
        if (!divide && !__builtin_mul_overflow(a.integer, b.integer, &r))
            return Operand::ofInteger(r);
        // Division stays integer only when it is exact and representable: 6/3 gives 2, but 7/2
        // goes to Decimal as 3.5. Zero divisors and INT64_MIN / -1 are also left to Decimal
        // division.
        if (divide && b.integer != 0 && !(b.integer == -1 && a.integer == INT64_MIN) &&
            a.integer % b.integer == 0)
            return Operand::ofInteger(a.integer / b.integer);
    }
    return Operand::ofNumber(divide ? a.asDecimal() / b.asDecimal()
                                    : a.asDecimal() * b.asDecimal());
}

Operand negate(Operand& a) {
    a.forArithmetic();
    if (a.isNull())
        return a;
    if (a.isDate())
        throw typeError("uma data não pode ser negativa");
    // INT64_MIN has no int64 negation, so it goes through Decimal.
    if (a.kind == Operand::Kind::Integer && a.integer != INT64_MIN)
        return Operand::ofInteger(-a.integer);
    return Operand::ofNumber(-a.asDecimal());
}

// Unlike arithmetic, || accepts any operands: each side is read as text with NULL as empty, so
// 'a'||NULL gives 'a' and NULL||NULL gives NULL.
Operand concatenate(const Operand& a, const Operand& b) {
    Operand r;
    r.kind = Operand::Kind::Text;
    r.text = a.asText() + b.asText();
    if (r.text.empty())
        r.kind = Operand::Kind::Null; // Oracle: the empty text is NULL
    return r;
}

void setResult(sqlite3_context* ctx, const Operand& r) {
    switch (r.kind) {
    // A Raw result, from a program that is a single '.', hands the argument back untouched.
    case Operand::Kind::Raw:
        sqlite3_result_value(ctx, r.raw);
        return;
    case Operand::Kind::Null:
        sqlite3_result_null(ctx);
        return;
    case Operand::Kind::Integer:
        sqlite3_result_int64(ctx, r.integer);
        return;
    case Operand::Kind::Number:
        setNumberResult(ctx, r.number);
        return;
    // Dates leave as text in DateTime's text form, the same form resolveText recognises when
    // reading them back.
    case Operand::Kind::Date: {
        const std::string s = DateTime::fromSecondsSinceEpoch(r.integer).toText();
        sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return;
    }
    case Operand::Kind::Text:
        sqlite3_result_text(ctx, r.text.c_str(), static_cast<int>(r.text.size()), SQLITE_TRANSIENT);
        return;
    }
}

// Evaluates the postfix program in argv[0]. '.' pushes the next argument, 'n' negates the top, 'r'
// replaces it with its reciprocal, and '+', '-', '*', '/' and '|' combine the top two into the
// lower slot. For example '..+.*' over a, b, c computes (a + b) * c. Any other character, too few
// operands, a '.' past the last argument or an end with other than one value on the stack is an
// error.
void calc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        const auto* program = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (!program)
            throw Error("VORNA_CALC: program missing");
        std::vector<Operand> stack;
        // At most argc - 1 operands are ever pushed, so the vector never reallocates.
        stack.reserve(static_cast<size_t>(argc));
        int next = 1;
        for (const char* p = program; *p; ++p) {
            const char op = *p;
            if (op == '.') {
                if (next >= argc)
                    throw Error("VORNA_CALC: operand missing");
                Operand o;
                o.kind = Operand::Kind::Raw;
                o.raw = argv[next++];
                stack.push_back(std::move(o));
                continue;
            }
            if (stack.empty())
                throw Error("VORNA_CALC: malformed program");
            Operand& top = stack.back();
            if (op == 'n') {
                top = negate(top);
                continue;
            }
            if (op == 'r') {
                Operand one = Operand::ofInteger(1);
                // The reciprocal reuses division as 1 / top, so 4 gives Decimal 0.25 while 1 stays
                // Integer 1.
                top = multiply(one, top, true);
                continue;
            }
            if (stack.size() < 2)
                throw Error("VORNA_CALC: malformed program");
            Operand& left = stack[stack.size() - 2];
            switch (op) {
            case '+':
                left = add(left, top, false);
                break;
            case '-':
                left = add(left, top, true);
                break;
            case '*':
                left = multiply(left, top, false);
                break;
            case '/':
                left = multiply(left, top, true);
                break;
            case '|':
                left = concatenate(left, top);
                break;
            default:
                throw Error("VORNA_CALC: malformed program");
            }
            // The result already replaced the left slot, so popping the right operand leaves it on
            // top.
            stack.pop_back();
        }
        if (stack.size() != 1)
            throw Error("VORNA_CALC: malformed program");
        setResult(ctx, stack.back());
    } catch (const std::exception& e) {
        // Any std::exception, including Error, becomes the SQL error text.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Decimal result of a one-number function, NULL for NULL.
template <typename F> void numberFunction(sqlite3_context* ctx, sqlite3_value* v, F&& f) {
    // numberOf throws on text that is not a number, which this turns into an SQL error.
    try {
        auto n = numberOf(v);
        if (!n)
            return sqlite3_result_null(ctx);
        setNumberResult(ctx, f(*n));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void absolute(sqlite3_context* ctx, int, sqlite3_value** argv) {
    numberFunction(ctx, argv[0], [](const Decimal& n) { return n.abs(); });
}

// The decimal count is truncated toward zero and clamped to -1000..1000, so 2.9 gives 2 and 1e9
// gives 1000.
int decimalsArgument(sqlite3_value* v) {
    const double d = sqlite3_value_double(v);
    return static_cast<int>(std::clamp(std::trunc(d), -1000.0, 1000.0));
}

void round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A NULL decimal count gives NULL, even when the value is a date.
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const std::string s = textOf(argv[0]);
        if (looksLikeDate(reinterpret_cast<const unsigned char*>(s.data()),
                          static_cast<int>(s.size())))
            if (auto d = DateTime::parse(s)) {
                // ROUND of a date: the nearest midnight, noon rounding up.
                if (argc > 1)
                    return sqlite3_result_error(ctx, "ROUND: formato de data não suportado", -1);
                // The half day is added before dateOnly truncates, so 11:59:59 stays on its day
                // and 12:00:00 moves to the next midnight.
                const auto r = DateTime::fromSecondsSinceEpoch(d->secondsSinceEpoch() + 43200)
                                   .dateOnly()
                                   .toText();
                return sqlite3_result_text(ctx, r.c_str(), -1, SQLITE_TRANSIENT);
            }
    }
    // With one argument the value rounds to a whole number.
    const int decimals = argc > 1 ? decimalsArgument(argv[1]) : 0;
    numberFunction(ctx, argv[0], [&](const Decimal& n) { return n.rounded(decimals); });
}

// TRIM(LEADING|TRAILING|BOTH c FROM s) as VORNA_TRIM('L'|'T'|'B', c, s).
void trimCharacter(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::string mode = textOf(argv[0]);
    const std::string c = textOf(argv[1]);
    const std::string s = textOf(argv[2]);
    // One character, which may take several bytes in UTF-8.
    const auto lead = static_cast<unsigned char>(c[0]);
    // The byte width comes from the UTF-8 lead byte. An empty set reads the terminating zero as
    // width 1 and fails the size check, as does a set of two characters.
    const size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (c.size() != width)
        return sqlite3_result_error(
            ctx, "ORA-30001: o conjunto de corte deve ter apenas um caractere", -1);
    size_t b = 0, e = s.size();
    // Any mode other than 'T' trims leading copies and any mode other than 'L' trims trailing
    // ones, so 'B' trims both: ('B', 'x', 'xxaxx') gives 'a'.
    if (mode != "T")
        while (e - b >= width && s.compare(b, width, c) == 0)
            b += width;
    if (mode != "L")
        while (e - b >= width && s.compare(e - width, width, c) == 0)
            e -= width;
    // A string made only of the trim character gives NULL rather than empty text.
    if (b == e)
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, s.c_str() + b, static_cast<int>(e - b), SQLITE_TRANSIENT);
}

// SUM and AVG: whole numbers add as 64-bit integers until they would overflow, then
// everything adds as decimals.
struct Sum {
    // Non-NULL values in the current frame; it drops as the window removes values, and AVG divides
    // by it.
    std::int64_t count = 0;
    std::int64_t integer = 0;
    bool decimalMode = false;
    Decimal decimal;

    // Serves both the step and the window inverse: remove takes back a value that an earlier step
    // added.
    void add(sqlite3_value* v, bool remove) {
        if (sqlite3_value_type(v) == SQLITE_NULL)
            return;
        count += remove ? -1 : 1;
        if (!decimalMode && sqlite3_value_type(v) == SQLITE_INTEGER) {
            const std::int64_t x = sqlite3_value_int64(v);
            // The reverse operation below wraps back to the exact prior total, which then seeds
            // the Decimal.
            if (!(remove ? __builtin_sub_overflow(integer, x, &integer)
                         : __builtin_add_overflow(integer, x, &integer)))
                return;
            // Overflowed: carry on exactly. The wrapped result is undone first.
            if (remove)
                __builtin_add_overflow(integer, x, &integer);
            else
                __builtin_sub_overflow(integer, x, &integer);
        }
        // Entering decimal mode converts the integer total once. After that every value, integers
        // included, adds as Decimal, and the mode never switches back.
        if (!decimalMode) {
            decimal = Decimal(integer);
            decimalMode = true;
        }
        // The value is not NULL here, so numberOf returns a number or throws for non-numeric text.
        const Decimal n = *numberOf(v);
        decimal = remove ? decimal - n : decimal + n;
    }
    Decimal total() const { return decimalMode ? decimal : Decimal(integer); }
};

// Keeps a Sum in SQLite's aggregate memory, which SQLite zeroes on first allocation, so
// constructed starts false and the Sum is placement-constructed once. With create false nothing is
// allocated, and nullptr means no row was ever stepped.
Sum* sumState(sqlite3_context* ctx, bool create) {
    struct Slot {
        bool constructed;
        alignas(Sum) unsigned char storage[sizeof(Sum)];
    };
    auto* slot = static_cast<Slot*>(sqlite3_aggregate_context(ctx, create ? sizeof(Slot) : 0));
    if (!slot)
        return nullptr;
    if (!slot->constructed) {
        if (!create)
            return nullptr;
        new (slot->storage) Sum();
        slot->constructed = true;
    }
    // std::launder gives a usable pointer to the object constructed in the raw storage.
    return std::launder(reinterpret_cast<Sum*>(slot->storage));
}

template <bool Remove> void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        Sum* s = sumState(ctx, true);
        // A null state here means SQLite could not allocate the aggregate memory.
        if (!s)
            return sqlite3_result_error_nomem(ctx);
        s->add(argv[0], Remove);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

template <bool Average> void sumValue(sqlite3_context* ctx) {
    try {
        const Sum* s = sumState(ctx, false);
        // An empty frame, or one holding only NULLs, gives NULL for both SUM and AVG.
        if (!s || s->count == 0)
            return sqlite3_result_null(ctx);
        // AVG divides the exact total by the count in Decimal, so the values 1 and 2 give 1.5.
        setNumberResult(ctx, Average ? s->total() / Decimal(s->count) : s->total());
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Reports the value, then runs the Sum destructor by hand, since SQLite frees the memory without
// knowing it holds an object.
template <bool Average> void sumFinal(sqlite3_context* ctx) {
    sumValue<Average>(ctx);
    if (Sum* s = sumState(ctx, false))
        s->~Sum();
}

} // namespace

// NULL gives no value. Every type other than integer and float, blobs included, is read as text
// and must parse as a Decimal, or an invalid-number error is thrown.
std::optional<Decimal> numberOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return Decimal(static_cast<std::int64_t>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return Decimal::fromDouble(sqlite3_value_double(value));
    default: {
        const std::string s = textOf(value);
        auto n = Decimal::parse(s);
        if (!n)
            throw Error(invalidNumberMessage(s));
        return n;
    }
    }
}

// Whole numbers that fit int64 return as integers, and fractions return as doubles.
void setNumberResult(sqlite3_context* ctx, const Decimal& number) {
    if (auto i = number.toInt64())
        return sqlite3_result_int64(ctx, *i);
    if (!number.isInteger())
        return sqlite3_result_double(ctx, number.toDouble());
    // Beyond 64 bits only a whole number that every reader shows in full (15 digits) is kept.
    if (number.significantDigits() <= 15)
        if (auto d = number.toExactDouble())
            return sqlite3_result_double(ctx, *d);
    // 10^20 has one significant digit and returns as a double, while 2^70, with 22 digits, reaches
    // this overflow error.
    sqlite3_result_error(ctx, kNumericOverflow, -1);
}

// SQLite lets these definitions replace its built-in ABS, ROUND, SUM and AVG of the same argument
// counts on this handle only.
void registerArithmeticFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, kCalcFunction, -1, flags, nullptr, calc, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "VORNA_TRIM", 3, flags, nullptr, trimCharacter, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "ABS", 1, flags, nullptr, absolute, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ROUND", 1, flags, nullptr, round, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ROUND", 2, flags, nullptr, round, nullptr, nullptr, nullptr);
    // SUM and AVG share the step and inverse callbacks and differ only in whether value and final
    // divide by the count. Both work as plain aggregates and as window functions over moving
    // frames.
    sqlite3_create_window_function(db, "SUM", 1, flags, nullptr, sumStep<false>, sumFinal<false>,
                                   sumValue<false>, sumStep<true>, nullptr);
    sqlite3_create_window_function(db, "AVG", 1, flags, nullptr, sumStep<false>, sumFinal<true>,
                                   sumValue<true>, sumStep<true>, nullptr);
}

} // namespace vorna::engine
