// The selection tools of a rule grid: the check box of a row and the three bulk buttons. A
// change of the mark alone is posted into the query's cache and applied with the next save.
#include "tax_parameters/rule_page.h"

#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "tax_parameters/rule_screen.h"
#include "tax_parameters/wait_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace vorna::tax {

void RulePage::selecaoAlterada() {
    if (!editing())
        return;
    // A new row is posted for real: checks, apply and re-read, as Save does. So is a row the
    // user had already changed: skipping the checks would cache unchecked values for the next
    // apply to write.
    screen_.selectionOnlyPost() =
        query_->state() == dataset::DataSetState::Edit && onlyMarkChanged();
    query_->post();
}

// Whether the row differs from the values as read only in its mark and the change stamp.
bool RulePage::onlyMarkChanged() {
    for (int i = 0; i < query_->fieldCount(); ++i) {
        dataset::Field f = query_->field(i);
        const QString name = f.fieldName().toUpper();
        if (name == field::Selecionado || name == field::UsuarioAlteracao ||
            name == field::DataAlteracao)
            continue;
        const engine::Value now = f.value(), before = f.oldValue();
        if (now.isNull() != before.isNull() || (!now.isNull() && !(now == before)))
            return false;
    }
    return true;
}

void RulePage::changeMarks(SelectionMode mode) {
    if (!screen_.isVisiblePage(this) || !query_->isActive())
        return;
    // A row being inserted or edited is posted first, as Save posts it. Left to the first move
    // of the loop it would not be posted at all when it is the first row (the focus is there
    // already), and a post in the middle of the loop reads the rows again under it.
    if (editing()) {
        saveRule();
        if (editing())
            dataset::abortSilently(); // its check failed and said why
    }
    WaitPanel& wait = screen_.waitPanel();
    WaitPanelGuard hideWait(wait);
    const int rows = grid_->rowCount();
    wait.mostra(tax_.selectionWaitTexts[static_cast<int>(mode)]);
    // Pending window messages run every few milliseconds rather than after every row: each
    // run repaints the grid, which would cost more than the marking itself.
    QElapsedTimer sinceMessages;
    sinceMessages.start();
    for (int row = 0; row < rows; ++row) {
        grid_->setFocusedRow(row);
        // A row being edited is posted by the move; when its checks fail it stays, and so do we.
        if (editing())
            dataset::abortSilently();
        dataset::Field mark = query_->fieldByName(field::Selecionado);
        const qint64 current = mark.asInteger();
        std::optional<qint64> next;
        switch (mode) {
        case SelectionMode::Select:
            if (current == 0)
                next = 1;
            break;
        case SelectionMode::Deselect:
            next = 0;
            break;
        case SelectionMode::Invert:
            next = current == 0 ? 1 : 0;
            break;
        }
        if (next) {
            query_->edit();
            query_->fieldByName(field::Selecionado).setAsInteger(*next);
        }
        selecaoAlterada();
        if (sinceMessages.elapsed() >= 40) {
            QCoreApplication::processEvents();
            sinceMessages.restart();
        }
    }
    QCoreApplication::processEvents();
}

} // namespace vorna::tax
