/*
 * Holds each number as a GMP integer coefficient times a power of ten, and keeps results in one
 * form through normalize(): at most kPrecision digits, no trailing zeros, zero with exponent 0,
 * and a magnitude inside the range the constants below set. Parsing, every arithmetic operator and
 * the rounding methods end in normalize(), so range errors and precision loss are handled in that
 * one place. Addition aligns both operands to the smaller exponent, division widens the dividend
 * so the truncated quotient has a spare digit for rounding, and fromDouble goes through parse on
 * the double's shortest text. Conversions out all start from digits(), the coefficient's decimal
 * text.
 */
#include "decimal.h"

#include "platform/engine/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vorna::engine {

namespace {

// The adjusted exponent is the power of ten of the leading digit, so 1.5e125 has adjusted exponent
// 125 and is kept, while 1e126 has 126 and overflows.
constexpr int kMaxAdjustedExponent = 125;  // below 1e126
constexpr int kMinAdjustedExponent = -130; // from 1e-130; smaller magnitudes become zero

// 10^n as a temporary.
struct Power10 {
    explicit Power10(unsigned long n) {
        mpz_init(value);
        mpz_ui_pow_ui(value, 10, n);
    }
    ~Power10() { mpz_clear(value); }
    // Copying is deleted because a copied mpz_t would share its limbs, and both copies would clear
    // them.
    Power10(const Power10&) = delete;
    Power10& operator=(const Power10&) = delete;
    mpz_t value;
};

// Number of decimal digits of |z| (1 for zero).
int digitCount(const mpz_t z) {
    if (mpz_sgn(z) == 0)
        return 1;
    const auto estimate = static_cast<int>(mpz_sizeinbase(z, 10)); // exact or one too many
    if (estimate <= 1)
        return 1;
    // Checks the estimate against 10^(estimate-1). For 999 with an estimate of 4, 999 < 1000 gives
    // 3. For 1000 the count stays 4.
    Power10 lower(static_cast<unsigned long>(estimate - 1));
    return mpz_cmpabs(z, lower.value) < 0 ? estimate - 1 : estimate;
}

// z = z / 10^n, rounded half away from zero (or truncated toward zero).
void divideByPower10(mpz_t z, unsigned long n, bool round) {
    if (n == 0)
        return;
    Power10 p(n);
    mpz_t remainder;
    mpz_init(remainder);
    // Truncating division rounds the quotient toward zero, and the remainder keeps the dividend's
    // sign.
    mpz_tdiv_qr(z, remainder, z, p.value);
    if (round && mpz_sgn(remainder) != 0) {
        // Doubling the remainder and comparing it with the divisor tests for at least half without
        // fractions. For 125 / 10, the quotient is 12 and the remainder 5; doubled, 10 >= 10, so
        // the result is 13. For -125 the result is -13, half away from zero.
        mpz_mul_2exp(remainder, remainder, 1);
        if (mpz_cmpabs(remainder, p.value) >= 0) {
            if (mpz_sgn(remainder) > 0)
                mpz_add_ui(z, z, 1);
            else
                mpz_sub_ui(z, z, 1);
        }
    }
    mpz_clear(remainder);
}

void multiplyByPower10(mpz_t z, unsigned long n) {
    if (n == 0)
        return;
    Power10 p(n);
    mpz_mul(z, z, p.value);
}

} // namespace

// Zero with exponent 0, the form normalize() gives every zero.
Decimal::Decimal() {
    mpz_init(coefficient_);
}

// Not normalized: Decimal(100) keeps coefficient 100 and exponent 0. Results built from it are
// normalized by the operators.
Decimal::Decimal(std::int64_t value) {
    mpz_init_set_si(coefficient_, value);
}

Decimal::~Decimal() {
    mpz_clear(coefficient_);
}

Decimal::Decimal(const Decimal& other) : exponent_(other.exponent_) {
    mpz_init_set(coefficient_, other.coefficient_);
}

// The moved-from object gets an initialized zero coefficient, so its destructor can still clear
// it.
Decimal::Decimal(Decimal&& other) noexcept : exponent_(other.exponent_) {
    mpz_init(coefficient_);
    mpz_swap(coefficient_, other.coefficient_);
}

Decimal& Decimal::operator=(const Decimal& other) {
    mpz_set(coefficient_, other.coefficient_);
    exponent_ = other.exponent_;
    return *this;
}

// Swapping hands this object's old coefficient to other, whose destructor frees it.
Decimal& Decimal::operator=(Decimal&& other) noexcept {
    mpz_swap(coefficient_, other.coefficient_);
    std::swap(exponent_, other.exponent_);
    return *this;
}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value))
        throw Error(kNumericOverflow);
    // Whole doubles below 2^53 in magnitude convert straight through int64. Larger whole doubles
    // go through text like any other value.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return Decimal(static_cast<std::int64_t>(value));
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec; // 32 characters hold any double's shortest text
    // A value out of range throws from normalize() inside parse: 1e300 reports kNumericOverflow,
    // and 1e-200 becomes zero.
    return *parse(std::string_view(buf, static_cast<size_t>(end - buf)));
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Leading zeros are skipped, so digits holds only the significant part. A number of zeros
    // alone leaves it empty, and the result is zero.
    std::string digits;
    long exponent = 0;
    bool anyDigit = false;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        anyDigit = true;
        if (!digits.empty() || text[i] != '0')
            digits += text[i];
    }
    if (i < n && text[i] == '.') {
        for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            anyDigit = true;
            // Every fraction digit lowers the exponent, even a skipped zero: "0.05" gives digits
            // "5" with exponent -2.
            --exponent;
            if (!digits.empty() || text[i] != '0')
                digits += text[i];
        }
    }
    // A lone sign, point or blank is rejected, while "5." and ".5" are accepted.
    if (!anyDigit)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        // An exponent marker needs at least one digit, so "1e" and "1e+" are not numbers.
        if (i >= n || text[i] < '0' || text[i] > '9')
            return std::nullopt;
        long e = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
            e = std::min(e * 10 + (text[i] - '0'), 100000L);
        exponent += negativeExponent ? -e : e;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return std::nullopt;
    Decimal d;
    if (!digits.empty()) {
        mpz_set_str(d.coefficient_, digits.c_str(), 10);
        if (negative)
            mpz_neg(d.coefficient_, d.coefficient_);
        // Beyond any representable range: clamp so that normalize() reports it.
        d.exponent_ = static_cast<int>(std::clamp(exponent, -1000000L, 1000000L));
    }
    d.normalize();
    return d;
}

void Decimal::normalize() {
    if (mpz_sgn(coefficient_) == 0) {
        exponent_ = 0;
        return;
    }
    const int count = digitCount(coefficient_);
    // A coefficient with more than kPrecision digits is rounded half away from zero: 40 digits
    // drop 2, and the exponent rises by 2. A carry such as 99...9 becoming 10^38 leaves trailing
    // zeros, which the loop below strips.
    if (count > kPrecision) {
        divideByPower10(coefficient_, static_cast<unsigned long>(count - kPrecision), true);
        exponent_ += count - kPrecision;
    }
    // With trailing zeros stripped, isInteger() only has to check exponent_ >= 0: 1.50 is stored
    // as 15e-1.
    while (mpz_divisible_ui_p(coefficient_, 10)) {
        mpz_divexact_ui(coefficient_, coefficient_, 10);
        ++exponent_;
    }
    // For 12345e-2 (123.45): 5 digits - 2 - 1 gives an adjusted exponent of 2.
    const int adjusted = digitCount(coefficient_) + exponent_ - 1;
    if (adjusted > kMaxAdjustedExponent)
        throw Error(kNumericOverflow);
    if (adjusted < kMinAdjustedExponent) {
        mpz_set_ui(coefficient_, 0);
        exponent_ = 0;
    }
}

bool Decimal::isZero() const {
    return mpz_sgn(coefficient_) == 0;
}
bool Decimal::isNegative() const {
    return mpz_sgn(coefficient_) < 0;
}
bool Decimal::isInteger() const {
    return exponent_ >= 0;
}
int Decimal::significantDigits() const {
    return digitCount(coefficient_);
}

Decimal Decimal::operator-() const {
    Decimal r(*this);
    mpz_neg(r.coefficient_, r.coefficient_);
    return r;
}

Decimal Decimal::abs() const {
    Decimal r(*this);
    mpz_abs(r.coefficient_, r.coefficient_);
    return r;
}

namespace {

// a and b brought to the smaller of their exponents.
void align(const mpz_t a, int ea, const mpz_t b, int eb, mpz_t outA, mpz_t outB, int& exponent) {
    mpz_set(outA, a);
    mpz_set(outB, b);
    exponent = std::min(ea, eb);
    multiplyByPower10(outA, static_cast<unsigned long>(ea - exponent));
    multiplyByPower10(outB, static_cast<unsigned long>(eb - exponent));
}

} // namespace

Decimal operator+(const Decimal& a, const Decimal& b) {
    // A zero operand returns the other unchanged, with no alignment against zero's exponent 0.
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    Decimal r, other;
    align(a.coefficient_, a.exponent_, b.coefficient_, b.exponent_, r.coefficient_,
          other.coefficient_, r.exponent_);
    mpz_add(r.coefficient_, r.coefficient_, other.coefficient_);
    r.normalize();
    return r;
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    return a + (-b);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    Decimal r;
    mpz_mul(r.coefficient_, a.coefficient_, b.coefficient_);
    r.exponent_ = a.exponent_ + b.exponent_;
    r.normalize();
    return r;
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    if (b.isZero())
        throw Error(kDivisorIsZero);
    Decimal r;
    if (a.isZero())
        return r;
    // Enough digits that at least one is dropped when rounding to the precision; a digit
    // dropped from a truncated quotient decides the rounding exactly.
    const int shift = std::max(0, Decimal::kPrecision + 1 + digitCount(b.coefficient_) -
                                      digitCount(a.coefficient_));
    mpz_set(r.coefficient_, a.coefficient_);
    multiplyByPower10(r.coefficient_, static_cast<unsigned long>(shift));
    mpz_tdiv_q(r.coefficient_, r.coefficient_, b.coefficient_);
    // The shift is taken back out of the exponent, so 1/3 becomes 333...3e-39.
    r.exponent_ = a.exponent_ - b.exponent_ - shift;
    r.normalize();
    return r;
}

int Decimal::compare(const Decimal& other) const {
    const Decimal difference = *this - other;
    // GMP's sign of the normalized difference gives -1, 0 or 1.
    return mpz_sgn(difference.coefficient_);
}

Decimal Decimal::truncated(int decimals) const {
    // Returned as is when no digit lies past the wanted place. Otherwise drop counts the digits to
    // cut: 123.456 (123456e-3) to 1 place drops 2 and gives 1234e-1.
    if (exponent_ >= -decimals)
        return *this;
    Decimal r(*this);
    const long drop = static_cast<long>(-decimals) - exponent_;
    // Cutting more digits than the coefficient has leaves zero, and no large power of ten is
    // built.
    if (drop > digitCount(coefficient_))
        return Decimal();
    divideByPower10(r.coefficient_, static_cast<unsigned long>(drop), false);
    r.exponent_ = -decimals;
    r.normalize();
    return r;
}

Decimal Decimal::rounded(int decimals) const {
    if (exponent_ >= -decimals)
        return *this;
    Decimal r(*this);
    const long drop = static_cast<long>(-decimals) - exponent_;
    // Past one more digit than the coefficient has, the value is under a hundredth of the kept
    // unit, so it rounds to zero without dividing.
    if (drop > digitCount(coefficient_) + 1)
        return Decimal();
    divideByPower10(r.coefficient_, static_cast<unsigned long>(drop), true);
    r.exponent_ = -decimals;
    r.normalize();
    return r;
}

std::optional<std::int64_t> Decimal::toInt64() const {
    if (exponent_ < 0)
        return std::nullopt;
    // A nonzero coefficient times 10^20 or more exceeds int64's range, so only zero fits. The
    // check also keeps the power of ten small.
    if (exponent_ > 19)
        return isZero() ? std::optional<std::int64_t>(0) : std::nullopt;
    mpz_t whole;
    mpz_init_set(whole, coefficient_);
    multiplyByPower10(whole, static_cast<unsigned long>(exponent_));
    std::optional<std::int64_t> r;
    if (mpz_fits_slong_p(whole))
        r = mpz_get_si(whole);
    mpz_clear(whole);
    return r;
}

std::string Decimal::digits() const {
    // mpz_sizeinbase may count one digit too many, and a minus sign needs a byte besides the
    // terminator. Hence the +2, and the resize to the real length.
    std::string s(mpz_sizeinbase(coefficient_, 10) + 2, '\0');
    mpz_get_str(s.data(), 10, coefficient_);
    s.resize(std::char_traits<char>::length(s.c_str()));
    return s;
}

double Decimal::toDouble() const {
    // Builds text such as "-36e-2" and lets strtod choose the nearest double.
    const std::string text = digits() + "e" + std::to_string(exponent_);
    return std::strtod(text.c_str(), nullptr);
}

std::optional<double> Decimal::toExactDouble() const {
    const double d = toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    // Exact only when the double's shortest text reads back as this decimal. 0.29 passes. A
    // 20-digit whole number fails, because its nearest double prints as fewer digits.
    if (Decimal::fromDouble(d).compare(*this) != 0)
        return std::nullopt;
    return d;
}

std::string Decimal::toText() const {
    std::string d = digits();
    std::string sign;
    if (!d.empty() && d[0] == '-') {
        sign = "-";
        d.erase(0, 1);
    }
    const int count = static_cast<int>(d.size());
    // Adjusted exponent as in normalize(), taken from the unsigned digit count.
    const int adjusted = count + exponent_ - 1;
    if (adjusted >= 40 || adjusted < -40) { // too long written out: 1.5E+60
        std::string mantissa = d.substr(0, 1);
        if (count > 1)
            mantissa += "." + d.substr(1);
        return sign + mantissa + "E" + (adjusted >= 0 ? "+" : "") + std::to_string(adjusted);
    }
    // Written out without an exponent: 12e2 gives "1200", 123456e-3 has point 3 and gives
    // "123.456", and 5e-3 has point -2 and gives "0.005".
    if (exponent_ >= 0)
        return sign + d + std::string(static_cast<size_t>(exponent_), '0');
    const int point = count + exponent_; // digits before the point
    if (point > 0)
        return sign + d.substr(0, static_cast<size_t>(point)) + "." +
               d.substr(static_cast<size_t>(point));
    return sign + "0." + std::string(static_cast<size_t>(-point), '0') + d;
}

} // namespace vorna::engine
