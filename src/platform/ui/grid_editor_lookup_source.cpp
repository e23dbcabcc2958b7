/*
 * Builds the list model of a lookup column from its settings. The list columns come first; the key
 * and display fields are appended only when the list does not already hold them, so both columns
 * index into the same model. When the sort field is among those columns, a proxy sorts the list in
 * Portuguese text order, and entries are mapped to query rows through it. Key lookups use two
 * hashes filled from the unsorted model when first needed, marked stale on each reset or data
 * change of that model.
 */
#include "platform/ui/grid_editor_lookup_source.h"

#include "platform/dataset/data_source.h"
#include "platform/dataset/query.h"
#include "platform/engine/portuguese_collation.h"
#include "platform/ui/query_table_model.h"

#include <QSortFilterProxyModel>

namespace vorna::ui {

namespace {

// A list sorted on its text in the order the database's ORDER BY gives (Portuguese: "Américo"
// before "Amparo", "Óleo" before "Zinco"); numbers and dates as numbers and dates.
class PortugueseOrder : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // The Portuguese collation is used only when both sides hold strings; any other pair, such as
    // numbers or dates in the sort role, falls back to the proxy's default comparison.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const QVariant a = left.data(sortRole());
        const QVariant b = right.data(sortRole());
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
            return engine::comparePortuguese(a.toString().toStdString(),
                                             b.toString().toStdString()) < 0;
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

} // namespace

namespace {

QueryTableModel::Column listColumn(const QString& field, const QString& caption) {
    QueryTableModel::Column column;
    column.fieldName = field;
    column.caption = caption;
    return column;
}

// Field names match without regard to case, the first match wins, and -1 means the field is not
// among the columns.
int columnOfField(const QVector<QueryTableModel::Column>& columns, const QString& field) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

GridLookupSource::GridLookupSource(const LookupSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {
    QVector<QueryTableModel::Column> columns;
    for (const auto& shown : settings_.listColumns)
        columns.append(listColumn(shown.fieldName, shown.caption));
    keyColumn_ = columnOfField(columns, settings_.keyField);
    // A key field absent from the list columns is appended after them with its name as caption, so
    // listColumnCount still counts only the shown ones; with two list columns that lack the key,
    // keyColumn_ becomes 2.
    if (keyColumn_ < 0) {
        columns.append(listColumn(settings_.keyField, settings_.keyField));
        keyColumn_ = int(columns.size()) - 1;
    }
    // Without a display field, the cell shows the key column itself.
    displayColumn_ = keyColumn_;
    if (!settings_.displayField.isEmpty()) {
        displayColumn_ = columnOfField(columns, settings_.displayField);
        if (displayColumn_ < 0) {
            columns.append(listColumn(settings_.displayField, settings_.displayField));
            displayColumn_ = int(columns.size()) - 1;
        }
    }

    source_ = new dataset::DataSource(this);
    model_ = new QueryTableModel(this);
    model_->setColumns(columns);
    model_->setDataSource(source_);
    source_->setDataSet(settings_.query);
    // Any reset or data change of the model marks the key hashes stale, so the next lookup
    // rebuilds them.
    connect(model_, &QAbstractItemModel::modelReset, this, &GridLookupSource::invalidate);
    connect(model_, &QAbstractItemModel::dataChanged, this, &GridLookupSource::invalidate);

    const int sortColumn =
        settings_.sortField.isEmpty() ? -1 : columnOfField(columns, settings_.sortField);
    // A sort field that is not among the columns leaves the list unsorted, and entries then equal
    // query rows.
    if (sortColumn >= 0) {
        sorted_ = new PortugueseOrder(this);
        sorted_->setSourceModel(model_);
        sorted_->setSortRole(Qt::EditRole); // numbers compare as numbers
        sorted_->sort(sortColumn, Qt::AscendingOrder);
    }
}

GridLookupSource::~GridLookupSource() = default;

QAbstractItemModel* GridLookupSource::listModel() const {
    return sorted_ ? static_cast<QAbstractItemModel*>(sorted_) : model_;
}

int GridLookupSource::queryRowOfEntry(int entry) const {
    if (entry < 0 || entry >= listModel()->rowCount())
        return -1;
    // Through the proxy, an entry's row in the unsorted model is taken as its query row.
    return sorted_ ? sorted_->mapToSource(sorted_->index(entry, 0)).row() : entry;
}

int GridLookupSource::entryOfQueryRow(int queryRow) const {
    if (queryRow < 0 || queryRow >= model_->rowCount())
        return -1;
    return sorted_ ? sorted_->mapFromSource(model_->index(queryRow, 0)).row() : queryRow;
}

GridValue GridLookupSource::keyOfEntry(int entry) const {
    const int row = queryRowOfEntry(entry);
    // An entry out of range gives a null GridValue.
    return row < 0 ? GridValue() : model_->valueAt(row, keyColumn_);
}

void GridLookupSource::rebuildCache() const {
    displayByKey_.clear();
    rowByKey_.clear();
    const int rows = model_->rowCount();
    displayByKey_.reserve(rows);
    rowByKey_.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        // Keys are compared as text, so two key values with the same text count as the same key.
        const QString key = QString::fromStdString(model_->valueAt(row, keyColumn_).toText());
        if (rowByKey_.contains(key))
            continue; // the first entry with a key wins, as a locate would find it
        rowByKey_.insert(key, row);
        displayByKey_.insert(key, model_->displayTextAt(row, displayColumn_));
    }
    cacheValid_ = true;
}

int GridLookupSource::entryOfKey(const GridValue& key) const {
    // A null key matches no entry and leaves the hashes untouched.
    if (key.isNull())
        return -1;
    if (!cacheValid_)
        rebuildCache();
    const auto it = rowByKey_.constFind(QString::fromStdString(key.toText()));
    // The hash holds unsorted model rows, so the found row is mapped through the sort to its entry
    // in the list.
    return it == rowByKey_.cend() ? -1 : entryOfQueryRow(*it);
}

QString GridLookupSource::displayTextOfKey(const GridValue& key) const {
    if (key.isNull())
        return {};
    const QString keyText = QString::fromStdString(key.toText());
    // When the display column is the key column, the key's own text is the display text and no
    // hash is needed.
    if (displayColumn_ == keyColumn_)
        return keyText;
    if (!cacheValid_)
        rebuildCache();
    const auto it = displayByKey_.constFind(keyText);
    // A key that no row holds falls back to its own text.
    return it == displayByKey_.cend() ? keyText : *it;
}

} // namespace vorna::ui
