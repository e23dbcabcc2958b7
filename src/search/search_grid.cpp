/*
 * Connects a QTableView to the query through a DataSource and a QueryTableModel. It keeps the
 * view's current row and the query's current record in step in both directions. The syncing_ flag
 * stops the view-to-query handler from echoing moves made by followQueryRow. The check-box column
 * set by setCheckColumn is toggled by a click in its cell or by the space bar. A toggle writes
 * through the model, posts the query and then emits checkToggled.
 */
#include "search/search_grid.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "platform/ui/query_table_model.h"
#include "platform/ui/width_scale.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace vorna::search {

SearchGrid::SearchGrid(dataset::Query* query, QWidget* parent)
    : QTableView(parent), source_(new dataset::DataSource(this)),
      model_(new ui::QueryTableModel(this)) {
    // The model starts in the every-field mode. bindColumn, setHeaderCaption and markCheckColumn
    // do nothing until setBoundColumns installs fixed columns.
    model_->setEveryField();
    model_->setFetchOnDemand(true); // rows read as the grid scrolls
    model_->setDataSource(source_);
    source_->setDataSet(query);
    setModel(model_);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font height plus 6 pixels, so a 13-pixel font gives 19-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultSectionSize(
        ui::scaledWidth(horizontalHeader()->defaultSectionSize(), font()));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);

    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, QColor(10, 36, 106));
    colours.setColor(QPalette::HighlightedText, Qt::white);
    // The inactive group gets the same navy highlight, so the selected row stays marked while
    // focus is in another control of the dialog.
    colours.setColor(QPalette::Inactive, QPalette::Highlight, QColor(10, 36, 106));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    setPalette(colours);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &SearchGrid::titleClicked);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // syncing_ is true only while followQueryRow moves the view, so a move that came
                // from the query is not written back to it.
                if (syncing_ || !current.isValid())
                    return;
                // A failure in setCurrentRow is caught by ui::guarded inside the slot. The
                // comparison first skips a row the query is already on.
                ui::guarded([&] {
                    dataset::Query* q = this->query();
                    if (q && q->isActive() && q->currentRow() != current.row())
                        q->setCurrentRow(current.row());
                });
            });
    connect(query, &dataset::Query::currentRowChanged, this, &SearchGrid::followQueryRow);
    connect(model_, &QAbstractItemModel::modelReset, this,
            [this] { followQueryRow(this->query() ? this->query()->currentRow() : -1); });
    connect(this, &QAbstractItemView::clicked, this, &SearchGrid::toggleCheckAt);
}

dataset::Query* SearchGrid::query() const {
    return model_->query();
}

void SearchGrid::setBoundColumns(const QVector<QString>& fieldNames) {
    QVector<ui::QueryModelColumn> columns;
    for (const QString& name : fieldNames) {
        ui::QueryModelColumn column;
        column.fieldName = name;
        column.captionFromField = true;
        columns.append(column);
    }
    model_->setColumns(columns);
    // setColumns replaces the settings of every column, so the check column chosen earlier is
    // applied again.
    markCheckColumn();
}

void SearchGrid::bindColumn(int column, const QString& fieldName) {
    // In every-field mode, or for a column outside the model, the call quietly does nothing.
    if (model_->showsEveryField() || column < 0 || column >= model_->columnCount())
        return;
    ui::QueryModelColumn settings = model_->column(column);
    settings.fieldName = fieldName;
    model_->setColumn(column, settings);
}

void SearchGrid::setHeaderCaption(int column, const QString& caption) {
    if (model_->showsEveryField() || column < 0 || column >= model_->columnCount())
        return;
    ui::QueryModelColumn settings = model_->column(column);
    settings.caption = caption;
    // Clearing captionFromField keeps the given caption instead of the field's name.
    settings.captionFromField = false;
    model_->setColumn(column, settings);
}

int SearchGrid::fieldIndex(int column) const {
    return model_->fieldIndexOf(column);
}

void SearchGrid::setCheckColumn(int column) {
    checkColumn_ = column;
    markCheckColumn();
}

// The check box is toggled by the grid itself (a click anywhere in the cell), not by the
// delegate, so the column is not editable.
void SearchGrid::markCheckColumn() {
    if (model_->showsEveryField())
        return;
    // Only columns whose check-box flag differs are rewritten. Each rewritten column is also made
    // read-only, so repeated calls leave the other columns untouched.
    for (int column = 0; column < model_->columnCount(); ++column) {
        ui::QueryModelColumn settings = model_->column(column);
        if (settings.checkBox == (column == checkColumn_))
            continue;
        settings.checkBox = column == checkColumn_;
        settings.editable = false;
        model_->setColumn(column, settings);
    }
}

void SearchGrid::toggleCheck(int row) {
    const QModelIndex cell = model_->index(row, checkColumn_);
    // A row outside the model, or a check column bound to no field, makes the call a no-op.
    if (!cell.isValid() || fieldIndex(checkColumn_) < 0)
        return;
    model_->toggleCheck(cell);
    // The query is posted right after the model toggles the cell, so the change is stored at once.
    // If post raises, the exception reaches the caller.
    query()->post();
}

void SearchGrid::setRowTextColor(std::function<QColor(int row)> color) {
    if (!color) {
        model_->setStyleCallback({});
        return;
    }
    // The callback skips the check column, so the check box keeps its default colour while the
    // other cells take color(row).
    model_->setStyleCallback(
        [this, color = std::move(color)](int row, int column, ui::CellStyle& style) {
            if (column != checkColumn_)
                style.textColor = color(row);
        });
}

void SearchGrid::followQueryRow(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    // Keep the column of the current cell; a hidden one would stop the arrow keys.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // For example, with column 0 hidden and column 1 visible, the scan stops at 1. If every column
    // is hidden, it stops at the last one.
    if (column >= model_->columnCount() || isColumnHidden(column)) {
        column = 0;
        while (column < model_->columnCount() - 1 && isColumnHidden(column))
            ++column;
    }
    const QModelIndex target = model_->index(row, column);
    if (!target.isValid() || target == currentIndex())
        return;
    // The flag wraps setCurrentIndex so the currentRowChanged handler ignores this move instead of
    // setting the query row again.
    syncing_ = true;
    setCurrentIndex(target);
    syncing_ = false;
}

void SearchGrid::toggleCheckAt(const QModelIndex& index) {
    // Clicks outside the check column, or on a hidden check column, do nothing. checkToggled is
    // emitted only if toggleCheck returned without raising.
    if (!index.isValid() || index.column() != checkColumn_ || isColumnHidden(index.column()))
        return;
    ui::guarded([&] {
        toggleCheck(index.row());
        emit checkToggled(index.row());
    });
}

void SearchGrid::keyPressEvent(QKeyEvent* event) {
    // Space toggles the current row's box from any column. Without a check column, the key goes on
    // to the table view.
    if (event->key() == Qt::Key_Space && checkColumn_ >= 0 && currentIndex().isValid()) {
        toggleCheckAt(model_->index(currentIndex().row(), checkColumn_));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex SearchGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // With fetch on demand, the view's last row would be the last one read so far. So Ctrl+End
    // first fetches all remaining rows.
    if (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier))
        ui::guarded([this] { model_->fetchAll(); });
    return QTableView::moveCursor(cursorAction, modifiers);
}

} // namespace vorna::search
