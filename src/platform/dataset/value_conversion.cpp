/*
 * Converts between engine Values and text for a query's columns. coerceForColumn fits a value to a
 * column's type, parsing text into numbers or dates, and valuesMatch compares two values through
 * it. textOf, formatNumber and displayTextOf render values in the Portuguese (Brazil) locale with
 * day-first dates, and parseForColumn takes text typed for a column. Display formats for numbers
 * are parsed once per thread and cached.
 */
#include "value_conversion.h"

#include "exceptions.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace vorna::dataset {

using engine::DateTime;

namespace {
const QLocale& brazil() {
    // A function-local static, built once on first use and shared by every caller.
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

bool isNumber(ValueType t) {
    return t == ValueType::Integer || t == ValueType::Float;
}

Value numberFromText(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    // Whole numbers become Integer first, so "12" stays exact; only text that is not an integer is
    // read as a double.
    const qlonglong i = t.toLongLong(&ok);
    if (ok)
        return Value(static_cast<std::int64_t>(i));
    // Text the C locale rejects gets a second try in the Portuguese (Brazil) locale, where the
    // comma is the decimal point.
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        d = brazil().toDouble(t, &ok);
    if (!ok)
        throw ConversionError("'" + text.toStdString() + "' is not a valid number");
    return Value(d);
}

Value dateFromText(const QString& text) {
    const QString t = text.trimmed();
    // Day-first forms are tried from the most precise to the least; text matching none of them
    // goes to DateTime::parse.
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return fromQDateTime(dt);
    }
    if (auto parsed = DateTime::parse(t.toStdString()))
        return Value(*parsed);
    throw ConversionError("'" + text.toStdString() + "' is not a valid date");
}
} // namespace

Value coerceForColumn(const Value& v, ValueType type) {
    if (v.isNull())
        return Value::null(type == ValueType::Null ? v.type() : type);
    // Empty text counts as NULL, so clearing a cell stores NULL rather than an empty string.
    if (v.type() == ValueType::Text && v.toText().empty())
        return Value::null(type == ValueType::Null ? ValueType::Text : type);
    if (type == ValueType::Null || v.type() == type)
        return v;
    // Integer and Float pass into each other's columns unchanged; the column type is not forced on
    // them.
    if (isNumber(type) && isNumber(v.type()))
        return v;
    if (v.type() == ValueType::Text) {
        const QString text = QString::fromStdString(v.toText());
        if (isNumber(type))
            return numberFromText(text);
        if (type == ValueType::DateTime)
            return dateFromText(text);
    }
    // Any other value meant for a text column goes through textOf, so a date becomes day-first
    // text.
    if (type == ValueType::Text)
        return Value(textOf(v).toStdString());
    if (type == ValueType::DateTime)
        return Value(v.toDateTime());
    return v;
}

bool valuesMatch(const Value& stored, const Value& wanted) {
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() && wanted.isNull();
    try {
        // `wanted` is coerced to the stored value's type, so "10" matches 10 and 10 matches 10.0,
        // because numbers are compared as doubles.
        const Value w = coerceForColumn(wanted, stored.type());
        if (w.isNull())
            return false;
        if (isNumber(stored.type()))
            return stored.toDouble() == w.toDouble();
        if (stored.type() == ValueType::DateTime)
            return stored.toDateTime() == w.toDateTime();
        return stored.toText() == w.toText();
    } catch (const engine::Error&) {
        return false;
    }
}

QDateTime toQDateTime(const DateTime& v) {
    return QDateTime(QDate(v.year(), v.month(), v.day()), QTime(v.hour(), v.minute(), v.second()));
}

namespace {
// Shown as stored: a wall-clock date and time has no zone to convert, and a local-time
// QDateTime would ask the C library for the zone on every cell (a stat of /etc/localtime each).
QString formatted(const DateTime& v, const QString& qtFormat) {
    return QDateTime(QDate(v.year(), v.month(), v.day()), QTime(v.hour(), v.minute(), v.second()),
                     Qt::UTC)
        .toString(qtFormat);
}
} // namespace

Value fromQDateTime(const QDateTime& v) {
    if (!v.isValid())
        return Value::null(ValueType::DateTime);
    const QDate date = v.date();
    const QTime time = v.time();
    return Value(DateTime::fromParts(date.year(), date.month(), date.day(), time.hour(),
                                     time.minute(), time.second()));
}

QString textOf(const Value& v) {
    if (v.isNull())
        return QString();
    switch (v.type()) {
    case ValueType::DateTime: {
        const DateTime dt = v.toDateTime();
        // A value equal to its date-only form is shown without a time.
        return formatted(dt, dt == dt.dateOnly() ? QStringLiteral("dd/MM/yyyy")
                                                 : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return QString::fromStdString(v.toText());
    }
}

namespace {
// A display format ("#,##0.00", "0.####") read once: every cell of a column shares it.
struct NumberFormat {
    int fixedDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool leadingZero = true;
};

const NumberFormat& numberFormat(const QString& format) {
    // The cache is thread_local, so it needs no locking, and each thread parses a given format
    // only once.
    thread_local QHash<QString, NumberFormat> known;
    auto it = known.constFind(format);
    if (it != known.constEnd())
        return *it;
    // Only the section before the first ';' is read.
    const QString section = format.section(';', 0, 0);
    const int point = section.indexOf('.');
    const QString integerPart = point < 0 ? section : section.left(point);
    const QString decimalPart = point < 0 ? QString() : section.mid(point + 1);
    NumberFormat f;
    // For example, in "#,##0.00##" the decimals "00##" give fixedDecimals 2 and maxDecimals 4, the
    // comma turns grouping on, and a '0' in the integer part keeps the leading zero.
    f.fixedDecimals = static_cast<int>(decimalPart.count('0'));
    f.maxDecimals = f.fixedDecimals + static_cast<int>(decimalPart.count('#'));
    f.grouping = integerPart.contains(',');
    f.leadingZero = integerPart.count('0') > 0;
    return *known.insert(format, f);
}

const QLocale& numberLocale(bool grouping) {
    static const QLocale withGroups = [] {
        QLocale l = brazil();
        l.setNumberOptions(QLocale::DefaultNumberOptions);
        return l;
    }();
    static const QLocale withoutGroups = [] {
        QLocale l = brazil();
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return grouping ? withGroups : withoutGroups;
}
} // namespace

QString formatNumber(double value, const QString& format) {
    const NumberFormat& f = numberFormat(format);
    const int fixedDecimals = f.fixedDecimals;
    const int maxDecimals = f.maxDecimals;
    const QLocale& locale = numberLocale(f.grouping);
    // The number is formatted to maxDecimals and then trailing zeros past fixedDecimals are cut.
    // With "0.##", 2.0 gives "2,00", both zeros go and so does the comma, leaving "2".
    QString text = locale.toString(value, 'f', maxDecimals);
    if (maxDecimals > fixedDecimals) {
        const QChar comma = locale.decimalPoint().at(0);
        int keep = static_cast<int>(text.size());
        const int commaAt = static_cast<int>(text.lastIndexOf(comma));
        while (keep > commaAt + 1 + fixedDecimals && text.at(keep - 1) == '0')
            --keep;
        if (keep == commaAt + 1)
            keep = commaAt;
        text.truncate(keep);
    }
    if (!f.leadingZero) {
        // "#.##" shows 0.5 as ",5"
        const QString zero = QStringLiteral("0") + locale.decimalPoint();
        if (text.startsWith(zero))
            text.remove(0, 1);
        else if (text.startsWith('-' + zero))
            text.remove(1, 1);
    }
    return text;
}

QString displayTextOf(const Value& v, const QString& format) {
    if (v.isNull())
        return QString();
    if (isNumber(v.type())) {
        if (!format.isEmpty())
            return formatNumber(v.toDouble(), format);
        // Without a format, a Float takes the engine's own number text with the point swapped for
        // the locale's comma; an Integer falls through to textOf.
        if (v.type() == ValueType::Float)
            return QString::fromStdString(engine::formatNumber(v.toDouble()))
                .replace('.', brazil().decimalPoint());
    }
    if (v.type() == ValueType::DateTime && !format.isEmpty()) {
        // Delphi's date letters: "mm" month, "nn" minutes, "hh" hours.
        QString qtFormat = format;
        // The order matters: "mm" becomes "MM" before "nn" becomes "mm", so minutes are never
        // turned into months.
        qtFormat.replace(QLatin1String("mm"), QLatin1String("MM"))
            .replace(QLatin1String("nn"), QLatin1String("mm"))
            .replace(QLatin1String("hh"), QLatin1String("HH"));
        return formatted(v.toDateTime(), qtFormat);
    }
    return textOf(v);
}

Value parseForColumn(const QString& text, ValueType type) {
    // Typed text goes through the same coercion as a stored value, so an empty entry becomes NULL.
    return coerceForColumn(Value(text.toStdString()), type);
}

} // namespace vorna::dataset
