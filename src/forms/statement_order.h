// Rewrites a select statement's order clause below the marker line "/* Clausula ORDER BY */".
#pragma once

#include <QString>
#include <QStringList>

namespace vorna::forms {

// Drops the last marker line (never the first line) and everything after it, or appends
// "/* Clausula WHERE */" when there is none; then appends the marker and
// "ORDER BY \"<field>\"" (a double quote inside the name doubled).
QStringList statementOrderedBy(const QStringList& statement, const QString& fieldName);

} // namespace vorna::forms
