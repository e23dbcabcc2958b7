// The rows of a lookup column: a list model over the lookup query (the list columns, plus the
// key and display fields when the list does not show them), the display text of a key for the
// grid's cells, and the key of a list entry.
#pragma once

#include "platform/ui/banded_grid_column.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QSortFilterProxyModel;

namespace vorna::dataset {
class DataSource;
class Query;
} // namespace vorna::dataset

namespace vorna::ui {

class QueryTableModel;

class GridLookupSource : public QObject {
    Q_OBJECT
public:
    explicit GridLookupSource(const LookupSettings& settings, QObject* parent = nullptr);
    ~GridLookupSource() override;

    const LookupSettings& settings() const { return settings_; }
    dataset::Query* query() const { return settings_.query; }

    // The model the drop-down shows (sorted when a sort field is set).
    QAbstractItemModel* listModel() const;
    int displayColumn() const { return displayColumn_; } // column of the list model shown closed
    int listColumnCount() const { return int(settings_.listColumns.size()); }

    // List entry (row of listModel) <-> query row, key and position.
    int queryRowOfEntry(int entry) const;
    int entryOfQueryRow(int queryRow) const;
    GridValue keyOfEntry(int entry) const;
    int entryOfKey(const GridValue& key) const; // -1 when no entry has it

    // The text a grid cell shows for a key: the display field of the entry with that key, or the
    // key itself when the lookup has no display field or no entry matches.
    QString displayTextOfKey(const GridValue& key) const;

private:
    void invalidate() { cacheValid_ = false; }
    void rebuildCache() const;

    LookupSettings settings_;
    dataset::DataSource* source_ = nullptr;
    QueryTableModel* model_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    int keyColumn_ = -1;
    int displayColumn_ = -1;
    mutable QHash<QString, QString> displayByKey_;
    mutable QHash<QString, int> rowByKey_;
    mutable bool cacheValid_ = false;
};

} // namespace vorna::ui
