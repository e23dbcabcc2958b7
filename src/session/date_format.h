// The module's short date format for its date-to-text conversions ("dd/mm/yyyy" once the
// module has loaded): d day, m month, y year, other characters as written.
#pragma once

#include <QDate>
#include <QString>

namespace vorna::session {

void setShortDateFormat(const QString& format);
QString shortDateFormat();
QString dateToText(const QDate& date);

} // namespace vorna::session
