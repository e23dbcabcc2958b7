// The checks a rule row passes before it is posted, in their fixed order. They only read the
// row and say what failed; the screen shows the message and moves the focus.
#pragma once

#include "platform/engine/value.h"
#include "tax/rules/tax_description.h"

#include <QString>

#include <functional>
#include <optional>

namespace vorna::tax {

struct CheckFailure {
    QString message;
    QString focusColumn;    // name of the view column (suffix after View_IBS/View_CBS)
    bool rateLimit = false; // the tax's tab becomes active; the grid itself is not focused
};

// Reads a column of the row being posted.
using RowReader = std::function<engine::Value(const QString& field)>;

// Steps "Regra" to "CST" and then the rate limit; the first failure, or nothing.
std::optional<CheckFailure> checkRuleRow(const TaxDescription& tax, const RowReader& row);

// The conflict message, shown when another rule of the same level covers the same keys and period.
QString conflictMessage();

} // namespace vorna::tax
