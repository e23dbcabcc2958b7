/*
 * Presents a query's rows as a flat table. resolveFields turns either every query field or the
 * bound field names into a per-column list of field indexes and caches the row count, and data,
 * headerData and setData read through that list. The query's rowsReset signal triggers a full
 * model reset and rowChanged repaints one row, so the cache follows each reopening of the query.
 * One optional column reads its field as a check state and writes 1 or 0 back through the query,
 * and an optional callback colours row text.
 */
#include "search/search_grid_model.h"

#include "platform/dataset/query.h"

namespace vorna::search {

SearchGridModel::SearchGridModel(dataset::Query* query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {
    // Each reset of the query's rows recomputes the cached row count and field indexes; without
    // this connection they would go stale after the query reopens.
    connect(query, &dataset::Query::rowsReset, this, &SearchGridModel::reset);
    connect(query, &dataset::Query::rowChanged, this, &SearchGridModel::onRowChanged);
    // Resolving at construction covers a query that is already open, for which no rowsReset
    // arrives.
    reset();
}

void SearchGridModel::setBoundColumns(const QVector<QString>& fieldNames) {
    // A full reset is needed because the column count can change with the number of bound names.
    beginResetModel();
    bound_ = fieldNames;
    // Captions restart as one null entry per bound column, so each header falls back to the field
    // name until setHeaderCaption sets one.
    captions_ = QVector<QString>(bound_.size());
    resolveFields();
    endResetModel();
}

// The column count does not change here, so only that header and that column's cells are signalled
// instead of a reset.
void SearchGridModel::bindColumn(int column, const QString& fieldName) {
    if (column < 0 || column >= bound_.size())
        return;
    bound_[column] = fieldName;
    resolveFields();
    emit headerDataChanged(Qt::Horizontal, column, column);
    // With no rows, index(0, column) would be invalid, so no dataChanged is sent.
    if (rowCount_ > 0)
        emit dataChanged(index(0, column), index(rowCount_ - 1, column));
}

QString SearchGridModel::boundFieldName(int column) const {
    return column >= 0 && column < bound_.size() ? bound_[column] : QString();
}

void SearchGridModel::setHeaderCaption(int column, const QString& caption) {
    if (column < 0 || column >= captions_.size())
        return;
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int SearchGridModel::fieldIndex(int column) const {
    return column >= 0 && column < fieldIndexes_.size() ? fieldIndexes_[column] : -1;
}

void SearchGridModel::reset() {
    beginResetModel();
    resolveFields();
    endResetModel();
}

// Without bound columns each query field becomes a column in order, e.g. three fields give indexes
// 0, 1, 2. With bound columns each keeps its position, and an empty name or an inactive query
// gives -1, so the column count always equals bound_.size().
void SearchGridModel::resolveFields() {
    const bool active = query_ && query_->isActive();
    // A null or inactive query counts as zero rows.
    rowCount_ = active ? query_->recordCount() : 0;
    fieldIndexes_.clear();
    if (bound_.isEmpty()) {
        const int count = active ? query_->fieldCount() : 0;
        for (int i = 0; i < count; ++i)
            fieldIndexes_ << i;
        return;
    }
    for (const QString& name : bound_)
        fieldIndexes_ << (active && !name.isEmpty() ? query_->fieldIndex(name) : -1);
}

void SearchGridModel::onRowChanged(int row) {
    // A row outside the cached count is ignored, and with no columns the last column would be -1.
    if (row < 0 || row >= rowCount_ || fieldIndexes_.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(fieldIndexes_.size()) - 1));
}

int SearchGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCount_;
}

int SearchGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fieldIndexes_.size());
}

QVariant SearchGridModel::data(const QModelIndex& index, int role) const {
    // checkIndex rejects indexes of other models and out-of-range cells, which keeps
    // fieldIndexes_[index.column()] below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int field = fieldIndexes_[index.column()];
    if (field < 0 || !query_)
        return {};
    // The check column answers only CheckStateRole and shows no text; it is checked exactly when
    // the field's text is "1", so "0", an empty value or "true" all read as unchecked.
    if (index.column() == checkColumn_) {
        if (role == Qt::CheckStateRole) {
            const bool checked = query_->valueAt(index.row(), field).toText() == "1";
            return checked ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return query_->displayTextAt(index.row(), field);
    case Qt::ForegroundRole:
        // The callback runs for every cell of the row; an invalid colour leaves the view's
        // default.
        if (rowTextColor_) {
            const QColor color = rowTextColor_(index.row());
            if (color.isValid())
                return color;
        }
        return {};
    default:
        return {};
    }
}

QVariant SearchGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= fieldIndexes_.size())
        return {};
    // Header precedence is a non-null caption, then the query's field name, then the bound name.
    // An empty but non-null caption shows a blank header, and a bound "NOME" that resolves to -1
    // shows "NOME".
    if (section < captions_.size() && !captions_[section].isNull())
        return captions_[section];
    const int field = fieldIndexes_[section];
    if (field >= 0 && query_)
        return query_->field(field).fieldName();
    return section < bound_.size() ? bound_[section] : QString();
}

Qt::ItemFlags SearchGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The check-box column is toggled by the grid itself (a click anywhere in the cell), not by
    // the delegate, so it is not marked user-checkable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool SearchGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != checkColumn_ || role != Qt::CheckStateRole)
        return false;
    // value() returns -1 instead of reading out of range when the check column lies beyond the
    // columns.
    const int field = fieldIndexes_.value(index.column(), -1);
    if (field < 0 || !query_)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    // The query writes through its current row, so it is moved to the clicked row before the field
    // is set and posted.
    query_->setCurrentRow(index.row());
    query_->field(field).setAsInteger(checked ? 1 : 0);
    query_->post();
    return true;
}

void SearchGridModel::toggleCheck(int row) {
    const QModelIndex cell = index(row, checkColumn_);
    if (!cell.isValid())
        return;
    // The current state is read back through data() and the opposite is written. The cell is
    // invalid when the row or checkColumn_ is out of range, including the default -1.
    const bool checked = data(cell, Qt::CheckStateRole).toInt() == Qt::Checked;
    setData(cell, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace vorna::search
