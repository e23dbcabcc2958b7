// Copying selected rules to a new destination, without widgets: the destination the user
// ticked, each source rule as read from the rule query, the level and keys of each copy, and
// the run that checks every copy for conflicts and inserts them all in one transaction.
#pragma once

#include "platform/engine/value.h"
#include "tax/rules/tax_description.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vorna::dataset {
class Query;
}

namespace vorna::tax {

// What the dialog fixed once for the run: a value for each ticked box, nothing for an unticked
// one (the copy then keeps its source rule's value).
struct CopyDestination {
    std::optional<QString> level;
    std::optional<QString> state;
    std::optional<QString> municipality;   // ID_CIDADE
    std::optional<QString> activity;       // ID_CNAE
    std::optional<QString> classification; // ID_CLASSIFICACAO_FISCAL
};

// A selected rule as the rule query holds it. Keys are texts, empty when the rule has none.
struct SourceRule {
    engine::Value key;
    QString level;
    QString state, municipality, activity, classification;
    engine::Value cClassTrib;
    engine::Value cst;
    std::vector<engine::Value> rates; // in the order of the tax's rate columns
    engine::Value base;
};

// The level and keys of one copy, the keys its level does not use already emptied.
struct CopyTarget {
    qint64 level = 0;
    QString state, municipality, activity, classification;
};

CopyTarget destinoDaCopia(const TaxDescription& tax, const CopyDestination& destination,
                          const SourceRule& source);

// The rows of `query` whose key is in `keys`, in the order of `keys`; keys without a row are
// left out.
std::vector<SourceRule> sourceRules(const TaxDescription& tax, const dataset::Query& query,
                                    const std::vector<engine::Value>& keys);

// The boxes a level ticks in the dialog: state, municipality, activity, classification, each
// ticked when the level uses the key (required or optional). Nothing for a level outside the
// tax's table.
std::optional<std::array<bool, 4>> levelKeyBoxes(const TaxDescription& tax, qint64 level);

struct CopyResult {
    int copied = 0;
    std::optional<int> conflictAt; // index of the source rule whose copy conflicts
};

// Checks and inserts a copy of every source rule, then writes the rule query's cached changes
// and commits, all in one transaction. A conflict rolls every copy of the run back and names the
// source rule; an error rolls back and goes on to the caller. The query's cache is cleared only
// once the commit has succeeded.
CopyResult copyRulesTo(const TaxDescription& tax, const CopyDestination& destination,
                       const std::vector<SourceRule>& sources, dataset::Query& ruleQuery);

} // namespace vorna::tax
