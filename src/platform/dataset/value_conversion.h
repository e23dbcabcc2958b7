// Conversions between the engine's values, Qt types and the texts the screens show: dates as
// "dd/mm/yyyy" (with the time when it is not midnight), numbers with the Brazilian decimal
// comma and the platform's display formats ("#,0.0000").
#pragma once

#include "platform/engine/value.h"

#include <QDateTime>
#include <QString>

namespace vorna::dataset {

using engine::Value;
using engine::ValueType;

// The value a column of `type` stores for `v`: an empty text is a NULL, a NULL takes the
// column's type, texts become numbers or dates for such columns, numbers become text for text
// columns. Numbers keep their own kind (the database does not fix integer against decimal).
Value coerceForColumn(const Value& v, ValueType type);

// Equality as locate understands it: numbers by value, texts exactly, dates by the second;
// a text compared with a number or a date is converted first (no match when it cannot be).
bool valuesMatch(const Value& stored, const Value& wanted);

QDateTime toQDateTime(const engine::DateTime& v);
Value fromQDateTime(const QDateTime& v); // an invalid QDateTime is a NULL date

QString textOf(const Value& v); // NULL gives ""; dates "dd/mm/yyyy[ hh:mm:ss]"
// Formats a number as Delphi's FormatFloat does for the formats the module uses: "#,0.00",
// "#,0.0000", "0.##"... (grouping when the format has a comma; '0' fixed digits, '#' optional).
QString formatNumber(double value, const QString& format);
QString displayTextOf(const Value& v, const QString& format);
// A text typed for a column of `type`: "1,5" and "1.5" for numbers, "dd/mm/yyyy" for dates.
Value parseForColumn(const QString& text, ValueType type);

} // namespace vorna::dataset
