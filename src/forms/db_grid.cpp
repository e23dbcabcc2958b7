/*
 * Implements the plain data grid: a QueryTableModel built in the constructor shows every field of
 * the query behind the data source, and header clicks become titleClick signals carrying a
 * TColumn. The chosen column is kept in selected_ and put back on row 0 each time the model
 * resets, so a re-run query keeps the same column current. TColumn looks its field name up through
 * the grid's query on each call, so it names whatever field is at its index at that moment.
 */
#include "forms/db_grid.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/query.h"
#include "platform/ui/module_application.h"
#include "platform/ui/query_table_model.h"

#include <QHeaderView>

namespace vorna::forms {

QString TColumn::fieldName() const {
    dataset::Query* query = grid_ ? grid_->dataSet() : nullptr;
    // With no grid or no query the name is empty.
    return query ? query->fieldNames().value(index_) : QString();
}

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new ui::QueryTableModel(this)) {
    setObjectName(QStringLiteral("DBGrid1"));
    model_->setEveryField();
    model_->setFetchOnDemand(true); // rows read as the grid scrolls
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit titleClick(TColumn(this, section)); });
    // After each reset the current cell goes to row 0 and the remembered column, clamped to the
    // column range: selected_ 7 with 5 columns gives column 4. An empty result sets no current
    // cell.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (model_->rowCount() > 0)
            setCurrentIndex(model_->index(0, qBound(0, selected_, model_->columnCount() - 1)));
    });
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::setDataSource(dataset::DataSource* source) {
    source_ = source;
    model_->setDataSource(source);
    // A query destroyed under the grid leaves it empty.
    if (dataset::Query* query = source ? source->dataSet() : nullptr)
        connect(query, &QObject::destroyed, this, [this] { model_->setDataSource(nullptr); });
}

QModelIndex TDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Under fetch-on-demand the base class would stop at the last row read so far, so every
    // remaining row is fetched first.
    if (cursorAction == MoveEnd && (modifiers & Qt::ControlModifier))
        ui::guarded([this] { model_->fetchAll(); });
    return QTableView::moveCursor(cursorAction, modifiers);
}

dataset::Query* TDBGrid::dataSet() const {
    return model_->query();
}

int TDBGrid::columnCount() const {
    return model_->columnCount();
}

int TDBGrid::selectedIndex() const {
    const QModelIndex current = currentIndex();
    // With no current cell, for example when there are no rows, the remembered column is reported,
    // so stepping still advances.
    return current.isValid() ? current.column() : selected_;
}

void TDBGrid::setSelectedIndex(int column) {
    // Out-of-range columns are ignored, so selected_ stays within the columns counted at the time
    // of the call.
    if (column < 0 || column >= columnCount())
        return;
    selected_ = column;
    // Only the column moves and the current row is kept. With no current cell it goes to row 0, if
    // there are rows.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (model_->rowCount() > 0)
        setCurrentIndex(model_->index(row, column));
}

} // namespace vorna::forms
