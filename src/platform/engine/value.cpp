/*
 * DateTime is one int64 of seconds since 1970-01-01 with no zone, and its civil fields are worked
 * out on demand from day counts with floor division, so negative times work. Value is a variant
 * whose indices stand for null, integer, double, text and DateTime, in that order, and every
 * switch here relies on that order. A null keeps the type recorded in nullType_. Text converts to
 * numbers and to dates, but a date never converts to a number.
 */
#include "value.h"

#include "error.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vorna::engine {

namespace {

// Days since 1970-01-01 for a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Shifts the year to start in March, so a leap day falls at its end. For 1970-01-01: y=1969,
    // era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t y;
    unsigned m, d;
};

// The inverse of daysFromCivil: 719468 moves day 0 to the March-based start of era 0, and the
// month index mp counts from March.
Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// Rounds toward negative infinity: floorDiv(-1, 86400) is -1, so one second before 1970 is hour 23
// of the day before.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Reads exactly n digits at pos; it fails on a short string or a non-digit and leaves out
// untouched.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size())
        return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// Only spaces may pad the number, and the whole rest must be consumed; strtod's forms such as
// "1e3" are accepted, but infinities and NaN are refused.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    char* end = nullptr;
    out = std::strtod(begin, &end);
    if (end == begin)
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0' && std::isfinite(out);
}

} // namespace

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second) {
    return DateTime(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) *
                        86400 +
                    hour * 3600 + minute * 60 + second);
}

// Accepts a date alone, or a date and time joined by a space or 'T'. A fraction after '.' is
// allowed and ignored.
std::optional<DateTime> DateTime::parse(std::string_view text) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (text.size() < 10 || !digits(text, 0, 4, y) || text[4] != '-' || !digits(text, 5, 2, mo) ||
        text[7] != '-' || !digits(text, 8, 2, d))
        return std::nullopt;
    if (text.size() > 10) {
        if (text.size() < 19 || (text[10] != ' ' && text[10] != 'T') || !digits(text, 11, 2, h) ||
            text[13] != ':' || !digits(text, 14, 2, mi) || text[16] != ':' ||
            !digits(text, 17, 2, s))
            return std::nullopt;
        // Fractions of a second are accepted and dropped.
        if (text.size() > 19 && text[19] != '.')
            return std::nullopt;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    DateTime result = fromParts(y, mo, d, h, mi, s);
    // fromParts rolls an impossible day over, turning 04-31 into 05-01, so a changed month reveals
    // an invalid day.
    if (result.month() != mo) // 31 of a 30-day month and the like
        return std::nullopt;
    return result;
}

DateTime DateTime::nowUtc() {
    return DateTime(static_cast<std::int64_t>(std::time(nullptr)));
}

// Stores the local wall-clock time as if it were UTC, so the fields read back show local time.
DateTime DateTime::nowLocal() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
}

std::string DateTime::toText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year(), month(), day(), hour(),
                  minute(), second());
    return buf;
}

DateTime DateTime::dateOnly() const {
    // Midnight of the same day; floorDiv keeps this correct before 1970.
    return DateTime(floorDiv(seconds_, 86400) * 86400);
}
int DateTime::year() const {
    return static_cast<int>(civilFromDays(floorDiv(seconds_, 86400)).y);
}
int DateTime::month() const {
    return static_cast<int>(civilFromDays(floorDiv(seconds_, 86400)).m);
}
int DateTime::day() const {
    return static_cast<int>(civilFromDays(floorDiv(seconds_, 86400)).d);
}
int DateTime::hour() const {
    return static_cast<int>((seconds_ - floorDiv(seconds_, 86400) * 86400) / 3600);
}
int DateTime::minute() const {
    return static_cast<int>((seconds_ - floorDiv(seconds_, 3600) * 3600) / 60);
}
int DateTime::second() const {
    return static_cast<int>(seconds_ - floorDiv(seconds_, 60) * 60);
}

ValueType Value::type() const {
    // Index 0 is a null, reported with the type it was given.
    switch (data_.index()) {
    case 1:
        return ValueType::Integer;
    case 2:
        return ValueType::Float;
    case 3:
        return ValueType::Text;
    case 4:
        return ValueType::DateTime;
    default:
        return nullType_;
    }
}

// Null gives 0. A double or numeric text is rounded half away from zero, so "2.5" gives 3.
std::int64_t Value::toInt() const {
    switch (data_.index()) {
    case 0:
        return 0;
    case 1:
        return std::get<std::int64_t>(data_);
    case 2:
        return std::llround(std::get<double>(data_));
    case 3:
        return std::llround(toDouble());
    default:
        throw ConversionError("a date is not a number");
    }
}

double Value::toDouble() const {
    switch (data_.index()) {
    case 0:
        return 0;
    case 1:
        return static_cast<double>(std::get<std::int64_t>(data_));
    case 2:
        return std::get<double>(data_);
    case 3: {
        double out;
        if (!parseNumber(std::get<std::string>(data_), out))
            throw ConversionError("'" + std::get<std::string>(data_) + "' is not a valid number");
        return out;
    }
    default:
        throw ConversionError("a date is not a number");
    }
}

// Null gives empty text, which setResult turns back into SQL NULL.
std::string Value::toText() const {
    switch (data_.index()) {
    case 0:
        return {};
    case 1:
        return std::to_string(std::get<std::int64_t>(data_));
    case 2:
        return formatNumber(std::get<double>(data_));
    case 3:
        return std::get<std::string>(data_);
    default:
        return std::get<DateTime>(data_).toText();
    }
}

DateTime Value::toDateTime() const {
    switch (data_.index()) {
    case 4:
        return std::get<DateTime>(data_);
    case 3: {
        if (auto d = DateTime::parse(std::get<std::string>(data_)))
            return *d;
        throw ConversionError("'" + std::get<std::string>(data_) + "' is not a valid date");
    }
    case 0:
        // A null becomes the default DateTime instead of an error.
        return DateTime();
    default:
        throw ConversionError("a number is not a date");
    }
}

std::string formatNumber(double value) {
    // Zero is special-cased so that -0.0 prints "0". %.15g keeps 15 significant digits, so 0.1+0.2
    // prints "0.3".
    if (value == 0)
        return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

} // namespace vorna::engine
