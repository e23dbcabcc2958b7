// The record workflow of one rule table, without widgets: the values of a new rule and the
// stamps of a change, the checks before a post, the apply step in one transaction, the delete
// of the marked rules and the re-reads. A rule page wires its grid and buttons to it; a test
// drives it with no window.
#pragma once

#include "platform/engine/value.h"
#include "tax/rules/conflict_check.h"
#include "tax/rules/rule_checks.h"
#include "tax/rules/tax_description.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace vorna::dataset {
class Query;
}

namespace vorna::tax {

class RuleWorkflow {
public:
    // `rules` is the tax's rule query with cached updates; `selectionOnlyPost` is the flag,
    // shared by the screen's rule tables, of a post that only changed the mark of a row.
    RuleWorkflow(const TaxDescription& tax, dataset::Query& rules, bool& selectionOnlyPost);

    const TaxDescription& tax() const { return tax_; }
    dataset::Query& rules() const { return rules_; }

    bool editing() const; // a row is being inserted or edited

    // The values a new rule starts with: unmarked, the next key, the creation stamp, rates 0
    // and the operation's value as its base.
    void fillNewRule();
    // The change stamp of a rule going into editing.
    void stampChange();
    // The checks of the row being posted, in their order; the first failure, or nothing.
    std::optional<CheckFailure> checkRow() const;
    // Empties the keys the row's level does not use (nothing for a level outside the table).
    void clearKeysTheLevelDoesNotUse();
    // The creation stamp, which a new row normally has already.
    void stampCreationIfMissing();
    // The row being posted as the conflict check sees it.
    ConflictCandidate candidate() const;

    // The apply step: every cached change in one transaction, then the cache is cleared. A rule
    // another user changed or deleted since it was read loses its pending change and the rest
    // are written; their messages are returned. When it is the row being saved
    // (`reEditOnFailure`) that is an error, and a rule still there is read again and put back
    // into editing with what was typed on it; any other failure rolls everything back and sends
    // the row being saved back into editing with what was typed.
    QStringList applyUpdates(bool reEditOnFailure);
    // Deletes the rules with these keys in one transaction: a failure deletes none of them and
    // they come back into the table still marked. Returns the messages of applyUpdates.
    QStringList deleteRules(const std::vector<engine::Value>& keys);

    // Keys of the marked rows, in the order of `rows` (the grid's order).
    std::vector<engine::Value> markedKeys(const QList<int>& rows) const;
    int countMarked(const QList<int>& rows) const;

    // Reads the rules again and comes back to the same record number (or the last).
    void reopenKeepingPosition();
    // Reads the rules again after a save and comes back to the saved rule.
    void reopenAtCurrentRule();

    QString ruleNotFound(const QString& rule) const; // the message naming a vanished rule

private:
    using TypedValues = std::vector<std::pair<int, engine::Value>>; // field index, value
    TypedValues typedValues() const; // the current rule's fields that differ from as read
    // Reads the rules again and puts `typed` back onto the rule `key` in editing; false when
    // the rule is gone (or the reading failed).
    bool reReadKeepingTyping(const engine::Value& key, const TypedValues& typed);

    const TaxDescription& tax_;
    dataset::Query& rules_;
    bool& selectionOnlyPost_;
};

} // namespace vorna::tax
