// Looks for another stored rule of the same tax and level whose keys match the candidate's and
// whose period touches it (used before every save and every copy).
#pragma once

#include "tax/rules/tax_description.h"

#include <QDate>
#include <QString>

#include <optional>

namespace vorna::dataset {
class Query;
}

namespace vorna::tax {

struct ConflictCandidate {
    qint64 level = 0;
    QString state;             // empty: any
    double key = 0;            // the candidate's own key, never matched
    double municipality = 0;   // 0: any
    double activity = 0;       // 0: any
    double classification = 0; // 0: any
};

// The period the candidate is tested with. "N" takes it from the row being edited (`row`);
// any other source is a rule that starts today and has no last day.
struct ConflictPeriod {
    QString source = QStringLiteral("N");
    dataset::Query* row = nullptr;
};

// True when at least one other rule conflicts. Runs the tax's conflict query on a fresh query
// of the shared connection; database errors reach the caller.
bool ruleInConflict(const TaxDescription& tax, const ConflictCandidate& candidate,
                    const ConflictPeriod& period);

// The candidate of a rule row: level, state, key and the three identifiers (0 when null).
ConflictCandidate candidateFromRow(const TaxDescription& tax, dataset::Query& row);

} // namespace vorna::tax
