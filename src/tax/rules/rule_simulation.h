// What the simulation window shows for one tax: the applicable rule's fields as the grid shows
// them, and a line per look-up saying which keys it compared and what it found. Widget-free: the
// window only lays these texts out.
#pragma once

#include "tax/rules/rule_resolver.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorna::tax {

// The operation's keys as the user sees them (code or name), for the explanation.
struct OperationTexts {
    QString state, municipality, activity, classification;
};

struct ShownField {
    QString caption;
    QString text;
};

struct ExplanationLine {
    int level = 0;
    QString levelName;
    QString keys;    // "UF: SP; CNAE: 4711-3/02"
    QString finding; // "Nenhuma regra", "Vencedora: regra 12"...
    bool winner = false;
};

struct TaxSimulation {
    Tax tax = Tax::IBS;
    Resolution resolution;
    QString verdict;                // one sentence: the rule that applies, none, or the conflict
    std::vector<ShownField> winner; // empty when no rule applies
    std::vector<ExplanationLine> explanation;
};

// Resolves `operation` for `tax` and reads what is shown of the winner; database errors reach
// the caller.
TaxSimulation simulate(const TaxDescription& tax, const Operation& operation,
                       const OperationTexts& texts);

// The statement of one rule's shown fields: the grid's statement narrowed to one key (:ID).
QStringList ruleByKeySql(const TaxDescription& tax);

} // namespace vorna::tax
