// Exact decimal numbers with the precision and range of Oracle's NUMBER: at most 38 significant
// digits, magnitudes from 1e-130 to below 1e126. Sums, differences and products are exact within
// that precision; quotients are rounded half away from zero to 38 digits.
#pragma once

#include "platform/engine/error.h" // Oracle's errors for numbers

#include <gmp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorna::engine {

class Decimal {
public:
    static constexpr int kPrecision = 38;

    Decimal();
    explicit Decimal(std::int64_t value);
    ~Decimal();
    Decimal(const Decimal& other);
    Decimal(Decimal&& other) noexcept;
    Decimal& operator=(const Decimal& other);
    Decimal& operator=(Decimal&& other) noexcept;

    // A double stands for the decimal of its shortest round-trip text (0.29, not
    // 0.2899999999999999800...), so that stored values keep the digits they were typed with.
    static Decimal fromDouble(double value);
    // Oracle's numeric text: optional blanks and sign, digits with an optional point, an
    // optional exponent. Nothing when the text is not a number.
    static std::optional<Decimal> parse(std::string_view text);

    bool isZero() const;
    bool isNegative() const;
    bool isInteger() const;
    int significantDigits() const;

    Decimal operator-() const;
    Decimal abs() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Throws engine::Error on a zero divisor.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    int compare(const Decimal& other) const;

    // TRUNC and ROUND to `decimals` places (negative: to tens, hundreds, ...).
    Decimal truncated(int decimals) const;
    Decimal rounded(int decimals) const;

    // The value as a 64-bit integer when it is whole and in range.
    std::optional<std::int64_t> toInt64() const;
    double toDouble() const;    // the nearest double
    std::string toText() const; // plain digits: "-0.36", "120"
    // The value as a double when that double stands exactly for it (its shortest text reads
    // back as the same decimal).
    std::optional<double> toExactDouble() const;

private:
    void normalize(); // rounds to the precision, drops trailing zeros, checks the range
    std::string digits() const;

    mpz_t coefficient_; // value = coefficient_ * 10^exponent_
    int exponent_ = 0;
};

} // namespace vorna::engine
