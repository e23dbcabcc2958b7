// The selection tools of a rule grid: the check box of a row and the three bulk buttons. A
// change of the mark alone is posted into the query's cache and applied with the next save.
#include "tax/screen/rule_page.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/guards.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "tax/screen/rule_screen.h"
#include "tax/screen/wait_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <optional>

namespace vorna::tax {

void RulePage::onMarkChanged() {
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
    return query_->unchangedExcept({query_->fieldIndex(field::Selecionado),
                                    query_->fieldIndex(field::UsuarioAlteracao),
                                    query_->fieldIndex(field::DataAlteracao)});
}

namespace {

// The grid and the page stand still while bulk marking moves the query row by row and posts
// each mark: without this every row would move the grid's focus, repaint it and set the buttons
// and columns twice (editing, then browsing). At the end they catch up once.
class QuietWhileMarking {
public:
    QuietWhileMarking(dataset::Query& query, dataset::DataSource& source)
        : frozen_(query), source_(source), blocked_(source.blockSignals(true)) {}
    ~QuietWhileMarking() {
        source_.blockSignals(blocked_);
        // The state the loop leaves (browsing, or a row kept in editing by a failure).
        emit source_.stateChanged();
    }
    QuietWhileMarking(const QuietWhileMarking&) = delete;
    QuietWhileMarking& operator=(const QuietWhileMarking&) = delete;

private:
    dataset::ControlsDisabled frozen_; // released after the source speaks again
    dataset::DataSource& source_;
    bool blocked_;
};

} // namespace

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
    // The wait text is up while the rows not read yet are read: the loop needs every row.
    wait.showMessage(tax_.selectionWaitTexts[static_cast<int>(mode)]);
    const QList<int> rows = grid_->rowsInGridOrder();
    const int markColumn = query_->fieldIndex(field::Selecionado);
    {
        QuietWhileMarking quiet(*query_, *dataSource_);
        // Pending window messages run every few milliseconds rather than after every row: each
        // run repaints the grid, which would cost more than the marking itself.
        QElapsedTimer sinceMessages;
        sinceMessages.start();
        for (int row : rows) {
            // The query moves to the row, as the grid's focus moves it.
            // A row being edited is posted by the move; when its checks fail it stays, and so
            // do we.
            query_->setCurrentRow(row);
            if (editing())
                dataset::abortSilently();
            const qint64 current = query_->field(markColumn).asInteger();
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
                query_->field(markColumn).setAsInteger(*next);
            }
            onMarkChanged();
            if (sinceMessages.elapsed() >= 40) {
                QCoreApplication::processEvents();
                sinceMessages.restart();
            }
        }
    }
    QCoreApplication::processEvents();
}

} // namespace vorna::tax
