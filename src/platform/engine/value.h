// Values that cross the engine boundary: typed, with typed NULLs, and the one date form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vorna::engine {

// A point in time with one-second resolution, stored in the database as
// "YYYY-MM-DD HH:MM:SS"; date-only values sit at midnight.
class DateTime {
public:
    DateTime() = default;
    static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0);
    static DateTime fromSecondsSinceEpoch(std::int64_t seconds) { return DateTime(seconds); }
    // Accepts "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" (also with a 'T' between).
    static std::optional<DateTime> parse(std::string_view text);
    static DateTime nowUtc();
    static DateTime nowLocal();

    std::int64_t secondsSinceEpoch() const { return seconds_; }
    std::string toText() const; // "YYYY-MM-DD HH:MM:SS"
    DateTime dateOnly() const;  // midnight of the same day
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;

    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    explicit DateTime(std::int64_t seconds) : seconds_(seconds) {}
    std::int64_t seconds_ = 0;
};

enum class ValueType { Null, Integer, Float, Text, DateTime };

// A NULL keeps the type it was bound with, so the engine can tell a NULL date from a NULL text.
class Value {
public:
    Value() = default; // untyped NULL
    Value(std::int64_t v) : data_(v) {}
    Value(int v) : data_(static_cast<std::int64_t>(v)) {}
    Value(double v) : data_(v) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(std::string_view v) : data_(std::string(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(DateTime v) : data_(v) {}
    static Value null(ValueType type) {
        Value v;
        v.nullType_ = type;
        return v;
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
    // The stored type; for a NULL, the type it was declared with (Null when untyped).
    ValueType type() const;

    // Conversions follow Oracle: numbers from numeric text, text of numbers without spurious
    // digits, dates from their text form. A failed conversion throws ConversionError.
    std::int64_t toInt() const;
    double toDouble() const;
    std::string toText() const; // NULL gives ""
    DateTime toDateTime() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, DateTime> data_;
    ValueType nullType_ = ValueType::Null;
};

// Shortest decimal text that reads back as the same double: 0.36, not 0.36000000000000004.
std::string formatNumber(double value);

} // namespace vorna::engine
