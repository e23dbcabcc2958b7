// The fixed statement texts of the parameter screen, as the query and update components hold
// them. Nothing typed by the user is ever pasted into them: every value is a bound parameter.
#pragma once

#include <QStringList>

namespace vorna::tax::sql {

// Rule queries and their update statements.
QStringList ibsQuery();
QStringList cbsQuery();
QStringList ibsInsert();
QStringList ibsModify();
QStringList ibsDelete();
QStringList cbsInsert();
QStringList cbsModify();
QStringList cbsDelete();

// Conflict queries (Q_RegraExistente_IBS / Q_RegraExistente_CBS).
QStringList ibsConflict();
QStringList cbsConflict();

// Configuration row.
QStringList configQuery();
QStringList configModify();

// Lookups.
QStringList regraIbs();
QStringList regraCbs();
QStringList uf();
QStringList cidade();
QStringList cnae();
QStringList ncm();
QStringList cClassiTrib();

// One-row server arithmetic.
QString effectiveRate();
QString rateSum();

} // namespace vorna::tax::sql
