#include "forms/statement_order.h"

namespace vorna::forms {

namespace {

const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

QString quotedIdentifier(QString name) {
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

QStringList statementOrderedBy(const QStringList& statement, const QString& fieldName) {
    QStringList lines = statement;
    qsizetype marker = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) // the first line never counts as a marker
        if (lines[i].contains(kOrderByMarker))
            marker = i;
    if (marker >= 0)
        lines.erase(lines.begin() + marker, lines.end());
    else
        lines << kWhereMarker;
    lines << kOrderByMarker;
    lines << QStringLiteral("ORDER BY ") + quotedIdentifier(fieldName);
    return lines;
}

} // namespace vorna::forms
