// The level rule on a rule grid and the handlers of its "Regra" column.
#include "tax/screen/rule_page.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "tax/rules/rule_workflow.h"
#include "tax/screen/rule_screen.h"

namespace vorna::tax {
namespace {

qint64 asLevel(const engine::Value& v) {
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

void RulePage::applyLevelRule() {
    for (const QString& name : keyColumnNames())
        if (ui::GridColumn* c = grid_->columnByField(name))
            grid_->setColumnEditable(c, false);

    // Only a new rule with a level gets editable keys: a saved rule's keys never change.
    if (query_->state() != dataset::DataSetState::Insert)
        return;
    dataset::Field nivel = query_->fieldByName(field::Nivel);
    if (nivel.asString().isEmpty())
        return;
    const auto entry = tax_.levels.entry(nivel.asInteger());
    if (!entry)
        return;
    for (RuleKey key : kRuleKeys) {
        if (entry->use(key) == KeyUse::NotUsed)
            continue;
        const KeyColumns cols = keyColumns(key);
        for (const QString& f : {cols.valueField, cols.shownField})
            if (ui::GridColumn* c = grid_->columnByField(f))
                grid_->setColumnEditable(c, true);
    }
    workflow_->clearKeysTheLevelDoesNotUse();
}

void RulePage::levelChosen() {
    screen_.applyVisibleLevelRule();
    const auto entry = tax_.levels.entry(asLevel(query_->fieldByName(field::Nivel).value()));
    const QString focusField = entry ? entry->focusField : tax_.outOfRangeFocusField;
    if (const RuleColumn* c = tax_.columnByField(focusField))
        if (ui::GridColumn* gc = column(c->name))
            grid_->setFocusedColumn(gc);
}

void RulePage::regraCloseUp(const engine::Value& key) {
    // A list left without a choice (Escape on a new rule) picks no level: the row keeps its own.
    if (!editing() || key.isNull())
        return;
    dataset::Field nivel = query_->fieldByName(field::Nivel);
    const qint64 picked = asLevel(key);
    if (query_->state() == dataset::DataSetState::Insert && nivel.asString().isEmpty())
        nivel.setAsInteger(picked);
    if (nivel.asString().isEmpty())
        return;
    if (nivel.asInteger() != picked)
        nivel.setAsInteger(picked);
    levelChosen();
}

void RulePage::regraValidate(const engine::Value& value) {
    dataset::Field nivel = query_->fieldByName(field::Nivel);
    if (query_->state() == dataset::DataSetState::Insert && nivel.asString().isEmpty() &&
        !value.isNull())
        nivel.setAsInteger(asLevel(value));
}

// The level reaches the row without its list too (keys, a typed letter, the mouse wheel): once
// written, it is applied as a pick from the list is, on both grids.
void RulePage::regraAccepted() {
    if (editing() && !query_->fieldByName(field::Nivel).asString().isEmpty())
        levelChosen();
}

} // namespace vorna::tax
