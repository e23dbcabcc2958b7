// Which stored rule applies to one operation: the rule of the most specific level whose keys
// equal the operation's and whose validity contains the date. Gives the winner and, for every
// level, what the look-up found, so that a user can see why a rule won. Agrees with the
// database's VORNA_FIS.PKG_REGRAS.REGRA_IBS / REGRA_CBS.
#pragma once

#include "tax/rules/level_rules.h"
#include "tax/rules/tax_description.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace vorna::tax {

struct Operation {
    QString state;                        // empty: unknown
    std::optional<qint64> municipality;   // ID_CIDADE
    std::optional<qint64> activity;       // ID_CNAE
    std::optional<qint64> classification; // ID_CLASSIFICACAO_FISCAL
    QDate date;
};

enum class StepFinding {
    NoRule,          // no rule of the level has the operation's keys
    OutsideValidity, // rules with the keys, none valid on the date
    Winner,          // the one valid rule: it applies
    Conflict,        // several valid rules: the uniqueness is broken, nothing applies
    Superseded,      // a valid rule, but a more specific level won
};

// One look-up. Every level is one step, except a level whose state is optional (CBS 6): the
// rules for the operation's state come first, then the rules without a state.
struct ResolutionStep {
    int level = 0;
    bool withoutState = false; // the second step of an optional-state level
    std::vector<RuleKey> keys; // the keys compared with the operation's
    bool missingKey = false;   // the operation lacks a key the level uses
    StepFinding finding = StepFinding::NoRule;
    std::vector<qint64> validRules;   // keys of the rules valid on the date
    std::vector<qint64> expiredRules; // keys of the rules with the keys, outside their validity
};

struct Resolution {
    std::optional<qint64> rule; // the applicable rule's key
    int level = 0;              // its level
    std::vector<ResolutionStep> steps;
    QString conflictMessage; // set when the winning step found several rules
    bool conflict() const { return !conflictMessage.isEmpty(); }
};

// Reads the candidate rules with one statement on the shared connection ("Data_Base");
// database errors reach the caller.
Resolution resolveRule(const TaxDescription& tax, const Operation& operation);

// The same message the database function raises for a broken uniqueness.
QString conflictMessage(const TaxDescription& tax, int level, const QDate& date,
                        const std::vector<qint64>& rules);

} // namespace vorna::tax
