#include "session/date_format.h"

namespace vorna::session {

namespace {

// A function-local static: the module's load step sets it during static initialisation.
QString& format() {
    static QString value = QStringLiteral("dd/mm/yyyy");
    return value;
}

// The module's format letters in Qt's spelling (Qt writes the month as M).
QString qtFormat(const QString& format) {
    QString qt = format;
    qt.replace(QLatin1Char('m'), QLatin1Char('M'));
    return qt;
}

} // namespace

void setShortDateFormat(const QString& value) {
    format() = value;
}

QString shortDateFormat() {
    return format();
}

QString dateToText(const QDate& date) {
    return date.toString(qtFormat(format()));
}

} // namespace vorna::session
