#include "platform/ui/banded_grid.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/band_header.h"
#include "platform/ui/grid_delegates.h"
#include "platform/ui/grid_editor_lookup_source.h"
#include "platform/ui/localizer.h"
#include "platform/ui/module_application.h"
#include "platform/ui/query_table_model.h"
#include "platform/ui/width_scale.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace vorna::ui {

struct BandedGrid::Private {
    QPointer<dataset::DataSource> source;
    QueryTableModel* model = nullptr;
    GridItemDelegate* delegate = nullptr;
    BandHeader* header = nullptr;
    QVector<GridBand> bands;
    QVector<GridColumn*> columns;
    CellStyleCallback styleCallback;
    int lockCount = 0;
    bool immediatePost = false;
    int focusedColumn = -1;           // logical index; kept across resets of the rows
    bool followingQuery = false;      // the focus is being set from the query's current row
    bool queryWasEditing = false;     // the query was inserting or editing at its last state change
    bool cellChosenByHandler = false; // a value's handler moved the focus while it was accepted
};

BandedGrid::BandedGrid(QWidget* parent) : QTableView(parent), d(std::make_unique<Private>()) {
    d->model = new QueryTableModel(this);
    d->model->setFetchOnDemand(true); // rows read as the grid scrolls
    d->header = new BandHeader(this);
    d->delegate = new GridItemDelegate(this);
    setHorizontalHeader(d->header);
    setModel(d->model);
    setItemDelegate(d->delegate);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Large row sets: every row has the same height and nothing is measured per row.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    d->header->setSectionResizeMode(QHeaderView::Interactive);
    d->header->setSectionsMovable(false);
    d->header->setStretchLastSection(false);

    connect(d->model, &QAbstractItemModel::modelReset, this, &BandedGrid::followQueryCurrentRow);
}

BandedGrid::~BandedGrid() {
    // The rows and the query must not reach a grid that is half destroyed.
    disconnect(d->model, nullptr, this, nullptr);
    if (d->source)
        disconnect(d->source, nullptr, this, nullptr);
}

void BandedGrid::setDataSource(dataset::DataSource* source) {
    if (d->source)
        disconnect(d->source, nullptr, this, nullptr);
    d->source = source;
    d->model->setDataSource(source);
    if (source) {
        connect(source, &dataset::DataSource::currentChanged, this,
                [this] { followQueryCurrentRow(); });
        connect(source, &dataset::DataSource::stateChanged, this,
                &BandedGrid::dropEditorAfterEditing);
    }
    d->queryWasEditing = queryIsEditing();
    followQueryCurrentRow();
}

dataset::DataSource* BandedGrid::dataSource() const {
    return d->source;
}

dataset::Query* BandedGrid::query() const {
    return d->model->query();
}

// ----- layout

int BandedGrid::addBand(const GridBand& band) {
    d->bands.append(band);
    QVector<BandHeader::Band> headerBands;
    for (const auto& b : d->bands)
        headerBands.append({b.caption, b.headerColor, b.fixedLeft});
    d->header->setBands(headerBands);
    relayoutColumns();
    return int(d->bands.size()) - 1;
}

int BandedGrid::bandCount() const {
    return int(d->bands.size());
}

const GridBand& BandedGrid::band(int index) const {
    return d->bands[index];
}

GridColumn* BandedGrid::addColumn(const GridColumnSpec& definition) {
    auto* column = new GridColumn(definition, int(d->columns.size()), this);
    d->columns.append(column);

    QueryTableModel::Column modelColumn;
    modelColumn.fieldName = definition.fieldName;
    modelColumn.caption = definition.caption;
    modelColumn.editable = definition.editable && definition.editor != GridEditorKind::None;
    modelColumn.checkBox = definition.editor == GridEditorKind::CheckBox;
    modelColumn.checkedValue = definition.checkedValue;
    modelColumn.uncheckedValue = definition.uncheckedValue;
    modelColumn.upperCase = definition.upperCase;
    if (definition.editor == GridEditorKind::LookupCombo && definition.lookup.query) {
        modelColumn.lookup = std::make_shared<GridLookupSource>(definition.lookup);
        // The cells show the lookup's texts: repaint when its rows change.
        connect(modelColumn.lookup->listModel(), &QAbstractItemModel::modelReset, viewport(),
                qOverload<>(&QWidget::update));
    }
    d->model->appendColumn(modelColumn);

    const int logical = column->index();
    d->header->setSectionBand(logical, definition.band);
    d->header->setSectionColor(logical, definition.headerColor);
    if (definition.width > 0 || !definition.longestTexts.isEmpty() || !definition.caption.isEmpty())
        QTableView::setColumnWidth(logical, shownWidth(definition));
    setColumnHidden(logical, !definition.visible);
    relayoutColumns();
    return column;
}

int BandedGrid::columnCount() const {
    return int(d->columns.size());
}

GridColumn* BandedGrid::column(int index) const {
    return index >= 0 && index < d->columns.size() ? d->columns[index] : nullptr;
}

GridColumn* BandedGrid::columnByName(const QString& name) const {
    for (GridColumn* c : d->columns)
        if (c->objectName() == name)
            return c;
    return nullptr;
}

GridColumn* BandedGrid::columnByField(const QString& fieldName) const {
    for (GridColumn* c : d->columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

QList<GridColumn*> BandedGrid::columns() const {
    return QList<GridColumn*>(d->columns.begin(), d->columns.end());
}

// Columns stand under their bands: fixed bands first, then the others in the order they were
// added; within a band, the order the columns were added in; columns under no band last.
void BandedGrid::relayoutColumns() {
    auto rank = [this](const GridColumn* c) {
        const int band = c->definition().band;
        const bool known = band >= 0 && band < d->bands.size();
        const int group = !known ? 2 : (d->bands[band].fixedLeft ? 0 : 1);
        return std::make_tuple(group, known ? band : 0, c->index());
    };
    QVector<GridColumn*> order = d->columns;
    std::stable_sort(order.begin(), order.end(),
                     [&](const GridColumn* a, const GridColumn* b) { return rank(a) < rank(b); });
    for (int visual = 0; visual < order.size(); ++visual) {
        const int from = d->header->visualIndex(order[visual]->index());
        if (from != visual)
            d->header->moveSection(from, visual);
    }
}

// ----- run-time settings

void BandedGrid::setColumnEditable(GridColumn* column, bool editable) {
    if (!column || column->spec_.editable == editable)
        return;
    column->spec_.editable = editable;
    if (!editable && currentIndex().column() == column->index() && state() == EditingState) {
        // The value goes to the row only while the row is being edited (a column turns
        // read-only when Cancel ends the edit, and then the value is dropped); a date typed only
        // in part is no value at all.
        if (QWidget* editor = indexWidget(currentIndex())) {
            if (queryIsEditing() && d->delegate->refusal(editor).isEmpty())
                commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    d->model->setColumnEditable(column->index(),
                                editable && column->editorKind() != GridEditorKind::None);
}

void BandedGrid::setColumnEditable(const QString& name, bool editable) {
    setColumnEditable(columnByName(name), editable);
}

void BandedGrid::setColumnVisible(GridColumn* column, bool visible) {
    if (!column)
        return;
    column->spec_.visible = visible;
    setColumnHidden(column->index(), !visible);
    d->header->viewport()->update();
}

void BandedGrid::setColumnVisible(const QString& name, bool visible) {
    setColumnVisible(columnByName(name), visible);
}

void BandedGrid::setColumnWidth(GridColumn* column, int width) {
    if (!column)
        return;
    column->spec_.width = width;
    QTableView::setColumnWidth(column->index(), shownWidth(column->spec_));
}

// The width given, scaled to the grid's font, and never less than the longest text the column
// can show with the cell's margins, nor than its caption needs over the header's two lines.
int BandedGrid::shownWidth(const GridColumnSpec& definition) const {
    int width = definition.width > 0 ? scaledWidth(definition.width, font())
                                     : horizontalHeader()->defaultSectionSize();
    width = std::max(width, d->header->captionWidth(definition.caption));
    if (definition.longestTexts.isEmpty())
        return width;
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    for (const QString& text : definition.longestTexts)
        width = std::max(width, widestTextWidth(text, font()) + margins);
    return width;
}

void BandedGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() != QEvent::FontChange && event->type() != QEvent::StyleChange)
        return;
    for (GridColumn* column : d->columns)
        if (column->spec_.width > 0 || !column->spec_.longestTexts.isEmpty() ||
            !column->spec_.caption.isEmpty())
            QTableView::setColumnWidth(column->index(), shownWidth(column->spec_));
}

// ----- focus

GridColumn* BandedGrid::focusedColumn() const {
    return column(d->focusedColumn);
}

void BandedGrid::setFocusedColumn(GridColumn* column) {
    if (!column)
        return;
    const bool changed = d->focusedColumn != column->index();
    d->focusedColumn = column->index();
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row >= 0)
        selectionModel()->setCurrentIndex(d->model->index(row, column->index()),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    if (changed)
        emit focusedColumnChanged(column);
}

void BandedGrid::setFocusedColumn(const QString& name) {
    setFocusedColumn(columnByName(name));
}

int BandedGrid::focusedRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void BandedGrid::setFocusedRow(int row) {
    while (row >= d->model->rowCount() && d->model->canFetchMore({}))
        query()->fetchMore(); // a row further down than the grid has read (raises on failure)
    if (row < 0 || row >= d->model->rowCount())
        return;
    int column = d->focusedColumn;
    if (column < 0 || isColumnHidden(column))
        column = d->header->logicalIndex(0);
    selectionModel()->setCurrentIndex(d->model->index(row, std::max(column, 0)),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
}

void BandedGrid::followQueryCurrentRow() {
    if (isLocked() || d->model->columnCount() == 0)
        return;
    const dataset::Query* q = query();
    const int row = q && q->isActive() ? q->currentRow() : -1;
    if (row < 0 || row >= d->model->rowCount())
        return;
    int column = d->focusedColumn;
    if (column < 0 || column >= d->model->columnCount() || isColumnHidden(column))
        column = d->header->logicalIndex(0);
    const QModelIndex target = d->model->index(row, column);
    if (currentIndex() == target)
        return;
    d->followingQuery = true;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    d->followingQuery = false;
}

bool BandedGrid::queryIsEditing() const {
    const dataset::Query* q = query();
    return q && q->isActive() &&
           (q->state() == dataset::DataSetState::Insert ||
            q->state() == dataset::DataSetState::Edit);
}

// When the row leaves editing (Cancel, or a post that did not come through the editor) an
// editor still open belongs to no edit any more: writing it on leaving the cell would put the
// row back into editing with a value the user meant to drop.
void BandedGrid::dropEditorAfterEditing() {
    const bool editing = queryIsEditing();
    const bool left = d->queryWasEditing && !editing;
    d->queryWasEditing = editing;
    if (!left || state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool BandedGrid::postBeforeRowMove(int) {
    dataset::Query* q = query();
    if (!q ||
        (q->state() != dataset::DataSetState::Insert && q->state() != dataset::DataSetState::Edit))
        return true;
    bool posted = false;
    guarded([&] {
        q->post();
        posted = true;
    });
    // A post whose apply failed leaves the row in editing: the focus stays on it too.
    return posted && q->state() != dataset::DataSetState::Insert &&
           q->state() != dataset::DataSetState::Edit;
}

void BandedGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous); // commits an open editor to its row first
    if (current.isValid() && current.column() != d->focusedColumn) {
        d->focusedColumn = current.column();
        emit focusedColumnChanged(column(current.column()));
    }
    if (d->followingQuery || isLocked() || !current.isValid())
        return;
    dataset::Query* q = query();
    if (!q || !q->isActive() || current.row() == q->currentRow())
        return;

    const int target = current.row();
    if (!postBeforeRowMove(q->currentRow())) {
        followQueryCurrentRow(); // the edited row keeps the focus
        return;
    }
    // Posting may have read the rows again; the same position is the closest target left (the
    // query reads up to it and stops at its last row).
    if (q->isActive() && !q->isEmpty()) {
        guarded([&] {
            if (q->currentRow() != target)
                q->setCurrentRow(target);
        });
    }
    followQueryCurrentRow();
    emit focusedRowChanged(focusedRow());
}

// A handler of the value just accepted chose the focused cell (the level of a rule sends the
// focus to its first key): the Tab or Enter that ended the editing moves no further.
void BandedGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (std::exchange(d->cellChosenByHandler, false) &&
        (hint == QAbstractItemDelegate::EditNextItem ||
         hint == QAbstractItemDelegate::EditPreviousItem))
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

void BandedGrid::setCellChosenByHandler(bool chosen) {
    d->cellChosenByHandler = chosen;
}

// ----- keys

QModelIndex BandedGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (cursorAction != MoveNext && cursorAction != MovePrevious)
        return QTableView::moveCursor(cursorAction, modifiers);
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QTableView::moveCursor(cursorAction, modifiers);
    // Tab and Enter walk the visible cells of the row, then go on to the next row (Backtab
    // back to the previous one); they stop at the ends of the grid.
    const int step = cursorAction == MoveNext ? 1 : -1;
    const int columns = d->header->count();
    int row = current.row();
    int visual = d->header->visualIndex(current.column());
    for (;;) {
        visual += step;
        if (visual < 0 || visual >= columns) {
            row += step;
            if (row < 0 || row >= d->model->rowCount())
                return current;
            visual = step > 0 ? 0 : columns - 1;
        }
        const int logical = d->header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return d->model->index(row, logical);
    }
}

void BandedGrid::keyPressEvent(QKeyEvent* event) {
    if (isLocked()) {
        event->ignore();
        return;
    }
    const QModelIndex current = currentIndex();
    GridColumn* col = current.isValid() ? column(current.column()) : nullptr;
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier && col &&
        col->editorKind() == GridEditorKind::ButtonEdit && col->isEditable()) {
        fireButtonClick(col, current.row());
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != EditingState && current.isValid()) {
        const QModelIndex next = moveCursor(MoveNext, event->modifiers());
        if (next.isValid() && next != current)
            selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool BandedGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (isLocked())
        return false;
    d->cellChosenByHandler = false;
    GridColumn* col = index.isValid() ? column(index.column()) : nullptr;
    // Typing in an editable cell puts the row into editing at once, as the first keystroke
    // changes it (the after-edit step runs before the editor shows the typed text).
    if (trigger == AnyKeyPressed && col && col->isEditable() &&
        col->editorKind() != GridEditorKind::None &&
        col->editorKind() != GridEditorKind::CheckBox && !col->definition().textReadOnly &&
        (index.flags() & Qt::ItemIsEditable)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool typing = key && !key->text().isEmpty() && key->text().at(0).isPrint();
        dataset::Query* q = query();
        if (typing && q && q->isActive() && q->state() == dataset::DataSetState::Browse &&
            q->currentRow() == index.row()) {
            bool editing = false;
            const QPersistentModelIndex cell(index);
            guarded([&] {
                q->edit();
                editing = true;
            });
            if (!editing || !cell.isValid())
                return false;
            return QTableView::edit(cell, trigger, event);
        }
    }
    return QTableView::edit(index, trigger, event);
}

void BandedGrid::fireButtonClick(GridColumn* column, int row) {
    if (column && column->onButtonClick)
        guarded([&] { column->onButtonClick(row); });
}

// ----- rows for loops

int BandedGrid::rowCount() const {
    d->model->fetchAll(); // the loops over the grid's rows see every row of the query
    return d->model->rowCount();
}

QList<int> BandedGrid::rowsInGridOrder() const {
    d->model->fetchAll();
    // The grid keeps the query's order (no sorting or filtering of its own yet).
    QList<int> rows(d->model->rowCount());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return rows;
}

QString BandedGrid::displayText(int row, GridColumn* column) const {
    return column ? d->model->displayTextAt(row, column->index()) : QString();
}

QString BandedGrid::displayText(int row, const QString& columnName) const {
    return displayText(row, columnByName(columnName));
}

GridValue BandedGrid::value(int row, GridColumn* column) const {
    return column ? d->model->valueAt(row, column->index()) : GridValue();
}

GridValue BandedGrid::value(int row, const QString& columnName) const {
    return value(row, columnByName(columnName));
}

QString BandedGrid::displayTextOf(GridColumn* column, const GridValue& value) const {
    return column ? d->model->displayTextOf(column->index(), value) : QString();
}

void BandedGrid::setValue(int row, GridColumn* column, const GridValue& value) {
    if (column)
        d->model->writeValue(row, column->index(), value);
}

QList<QStringList> BandedGrid::displayTextsInGridOrder(const QList<GridColumn*>& columns) const {
    QList<QStringList> rows;
    const QList<int> order = rowsInGridOrder();
    rows.reserve(order.size());
    for (int row : order) {
        QStringList texts;
        texts.reserve(columns.size());
        for (GridColumn* c : columns)
            texts.append(displayText(row, c));
        rows.append(texts);
    }
    return rows;
}

// ----- lock

QString BandedGrid::lockedText() {
    return controlText("Por favor, aguarde...");
}

void BandedGrid::beginUpdate() {
    if (d->lockCount++ == 0) {
        d->model->freeze();
        viewport()->update();
    }
}

void BandedGrid::endUpdate() {
    if (d->lockCount == 0)
        return;
    if (--d->lockCount == 0) {
        d->model->thaw();
        followQueryCurrentRow();
        viewport()->update();
    }
}

bool BandedGrid::isLocked() const {
    return d->lockCount > 0;
}

void BandedGrid::paintEvent(QPaintEvent* event) {
    if (!isLocked()) {
        QTableView::paintEvent(event);
        QPainter painter(viewport());
        paintFixedBand(painter);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    painter.setPen(palette().text().color());
    painter.drawText(viewport()->rect(), Qt::AlignCenter, lockedText());
}

// ----- options

void BandedGrid::setImmediatePost(bool on) {
    d->immediatePost = on;
}

bool BandedGrid::immediatePost() const {
    return d->immediatePost;
}

void BandedGrid::setCellStyleCallback(CellStyleCallback callback) {
    d->styleCallback = std::move(callback);
    if (d->styleCallback)
        d->model->setStyleCallback([this](int row, int column, CellStyle& style) {
            d->styleCallback(row, *d->columns[column], style);
        });
    else
        d->model->setStyleCallback({});
    viewport()->update();
}

CellStyle BandedGrid::cellStyle(int row, const GridColumn& column) const {
    return d->model->cellStyle(row, column.index());
}

void BandedGrid::commitOpenEditor() {
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        if (const QString why = d->delegate->refusal(editor); !why.isEmpty()) {
            editor->setFocus();
            throw dataset::ConversionError(why.toStdString());
        }
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QueryTableModel* BandedGrid::tableModel() const {
    return d->model;
}

BandHeader* BandedGrid::bandHeader() const {
    return d->header;
}

} // namespace vorna::ui
