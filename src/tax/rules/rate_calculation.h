// Rate arithmetic, done by the database server with one-row queries, and the recalculation of
// the computed rate columns when a rate or a tax classification is accepted.
#pragma once

#include "tax/rules/tax_description.h"

#include <optional>

namespace vorna::dataset {
class Query;
}

namespace vorna::tax {

// |rate - rate * reduction / 100|
double effectiveRate(double aliquota, double reducao);
// |state rate + municipal rate|
double addRates(double aliquotaUf, double aliquotaMunicipio);

// Sets the computed rates of the row being inserted or edited after `trigger` was accepted:
// a typed rate column (with `typed`, the value not yet in the row) or ID_CCLASSTRIB (after
// its reduction was copied). Does nothing while the query is browsing.
void recalculateRates(const TaxDescription& tax, dataset::Query& row, const QString& trigger,
                      std::optional<double> typed = std::nullopt);

} // namespace vorna::tax
