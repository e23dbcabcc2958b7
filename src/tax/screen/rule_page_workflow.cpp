// The record workflow of a rule grid: New, Modify, Save, Cancel, Delete, the events of the rule
// query, the apply step and the button and column rule.
#include "tax/screen/rule_page.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/guards.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/messages.h"
#include "tax/rules/rule_checks.h"
#include "tax/rules/rule_workflow.h"
#include "tax/screen/rule_screen.h"
#include "tax/screen/wait_panel.h"

#include <QCoreApplication>
#include <QToolButton>

#include <numeric>

namespace vorna::tax {
namespace {

using dataset::ControlsDisabled;
using dataset::DataSetState;
using dataset::PositionKept;

} // namespace

bool RulePage::editing() const {
    return workflow_->editing();
}

void RulePage::focusColumn(const QString& name, bool giveFocus) {
    if (giveFocus)
        grid_->setFocus();
    if (auto* c = column(name))
        grid_->setFocusedColumn(c);
}

// Only a setting of the grid: locking the grid around it would make it read every row again.
void RulePage::stopImmediatePost() {
    grid_->setImmediatePost(false);
}

// ---- commands

void RulePage::insertRule() {
    if (editing())
        return;
    query_->insert();
    focusColumn("DESCRICAO_REGRA_NIVEL");
}

void RulePage::editRule() {
    if (editing())
        return;
    query_->edit();
    focusColumn("DATA_INICIAL_VIGENCIA");
}

void RulePage::saveRule() {
    if (!editing())
        return;
    // A value still being typed in a cell belongs to the row being saved.
    grid_->commitOpenEditor();
    query_->post();
}

void RulePage::cancelEdit() {
    if (!editing())
        return;
    query_->cancel();
}

void RulePage::deleteMarked() {
    // A mark is made on a row read, and a rule read later comes from the listing unmarked: the
    // marks are counted on the rows read so far, and the rest is read under the wait text.
    QList<int> rowsRead(query_->fetchedCount());
    std::iota(rowsRead.begin(), rowsRead.end(), 0);
    if (workflow_->countMarked(rowsRead) == 0) {
        ui::showInformation(QStringLiteral("Não foi selecionado um registro para excluir"),
                            screen_.screenWidget());
        return;
    }
    if (!ui::confirm(QStringLiteral("Deseja realmente excluir os registros selecionados?"),
                     screen_.screenWidget()))
        return;

    WaitPanel& wait = screen_.waitPanel();
    {
        WaitPanelGuard hideWait(wait);
        ControlsDisabled frozen(*query_);
        PositionKept back(*query_);
        // A rule is marked, so the grid has rows. The text shows before the rows not read
        // yet are read; the grid's rows are taken once, so deleting rows does not disturb the
        // loop.
        wait.showMessage(tax_.deleteWaitText);
        showDropped(workflow_->deleteRules(workflow_->markedKeys(grid_->rowsInGridOrder())));
        QCoreApplication::processEvents();
    }
}

int RulePage::countMarked() const {
    return workflow_->countMarked(grid_->rowsInGridOrder());
}

// ---- re-reads

void RulePage::reopenWithLevels() {
    levelQuery_->close();
    levelQuery_->open();
    // The grid catches up once, after the new reading.
    ControlsDisabled frozen(*query_);
    query_->close();
    query_->open();
}

void RulePage::reopenKeepingPosition() {
    workflow_->reopenKeepingPosition();
}

// ---- events of the rule query

void RulePage::afterOpen() {
    for (const QString& rate : tax_.rateFields)
        query_->fieldByName(rate).setDisplayFormat(tax_.rateDisplayFormat);
    screen_.setCopyEnabled(!query_->isEmpty());
}

void RulePage::afterInsert() {
    workflow_->fillNewRule();
    stopImmediatePost();
    if (auto* c = column("DESCRICAO_REGRA_NIVEL"))
        grid_->setFocusedColumn(c);
}

void RulePage::afterEdit() {
    workflow_->stampChange();
    stopImmediatePost();
}

void RulePage::beforePost() {
    if (screen_.selectionOnlyPost())
        return;
    // However the level was set, a key it does not use is never stored: the conflict check
    // compares only the keys a rule holds.
    workflow_->clearKeysTheLevelDoesNotUse();
    if (const auto failure = workflow_->checkRow()) {
        ui::showWarning(failure->message, screen_.screenWidget());
        if (failure->rateLimit) {
            screen_.activatePage(this);
            if (grid_->isEnabled() && grid_->isVisible())
                focusColumn(failure->focusColumn, false);
        } else {
            focusColumn(failure->focusColumn);
        }
        dataset::abortSilently();
    }
    workflow_->stampCreationIfMissing();
    if (screen_.hasConflict(workflow_->candidate(), "N")) {
        ui::showWarning(conflictMessage(), screen_.screenWidget());
        dataset::abortSilently();
    }
}

void RulePage::afterPost() {
    bool& selecao = screen_.selectionOnlyPost();
    if (selecao) {
        // A change of the selection alone stays in the cache until the next apply.
        selecao = false;
        return;
    }
    applyUpdates(true);
    try {
        grid_->setImmediatePost(true);
        selecao = false;
        workflow_->reopenAtCurrentRule();
    } catch (const std::exception&) {
        // The rows are written and committed; a failed re-read is not reported.
    }
}

void RulePage::afterDelete() {
    applyUpdates(false);
}

void RulePage::applyUpdates(bool reEditOnFailure) {
    showDropped(workflow_->applyUpdates(reEditOnFailure));
}

void RulePage::showDropped(const QStringList& messages) {
    if (!messages.isEmpty())
        ui::showWarning(messages.join('\n'), screen_.screenWidget());
}

// ---- button and column rule

void RulePage::stateChange() {
    const auto state = query_->state();
    const bool browsing = state == DataSetState::Browse;
    const bool inserting = state == DataSetState::Insert;
    const bool editing = inserting || state == DataSetState::Edit;
    btnNovo->setEnabled(browsing);
    const bool hasRows = query_->isActive() && !query_->isEmpty();
    btnModifica->setEnabled(hasRows && browsing);
    btnExcluir->setEnabled(hasRows && browsing);
    btnGravar->setEnabled(editing);
    btnCancelar->setEnabled(editing);

    for (const RuleColumn& c : tax_.columns) {
        bool editable = false;
        switch (c.editable) {
        case Editability::Always:
            continue;
        case Editability::ByLevel:
            continue; // the level rule decides
        case Editability::WhileInserting:
            editable = inserting;
            break;
        case Editability::WhileEditing:
            editable = editing;
            break;
        case Editability::Never:
            editable = false;
            break;
        }
        grid_->setColumnEditable(tax_.columnObjectName(c), editable);
    }
    screen_.applyVisibleLevelRule();
}

} // namespace vorna::tax
