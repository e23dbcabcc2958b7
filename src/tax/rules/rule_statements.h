// The fixed statement texts of the parameter screen, as the query and update components hold
// them. Nothing typed by the user is ever pasted into them: every value is a bound parameter.
#pragma once

#include <QStringList>

namespace vorna::tax::sql {

// Rule queries and their update statements. The modify statements change a row only as it was
// read: after the key, every stored column is compared with its value as read ("old_"
// parameters, NULL matching NULL), so a rule another user changed meanwhile is not found.
QStringList ibsQuery();
QStringList cbsQuery();
QStringList ibsInsert();
QStringList ibsModify();
QStringList ibsDelete();
QStringList cbsInsert();
QStringList cbsModify();
QStringList cbsDelete();

// The keys a conflict candidate has: a state other than "X", identifiers other than 0.
struct ConflictKeys {
    bool state = false;
    bool municipality = false;
    bool activity = false;
    bool classification = false;
};

// Conflict queries (Q_RegraExistente_IBS / Q_RegraExistente_CBS). The query asks for the level
// and, for each key, "empty, or equal": written so, no index serves it and every rule of the
// level is read. For each key in `keys` the rows the query can return are exactly those whose
// key equals the candidate's; that is said as a plain equality as well, appended, so that the
// database goes to those rows through an index. The rows found are the same.
QStringList ibsConflict(const ConflictKeys& keys = {});
QStringList cbsConflict(const ConflictKeys& keys = {});

// Configuration row; its modify statement, too, changes the row only as it was read.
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
