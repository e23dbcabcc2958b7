// A read-only table model over a query for the search dialogs' grids: one column per field, or
// a fixed set of grid columns each bound to a field by name, with an optional check-box column
// and a per-row text colour. Values are read in place from the query's rows.
#pragma once

#include "platform/dataset/query.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace vorna::search {

class SearchGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SearchGridModel(dataset::Query* query, QObject* parent = nullptr);

    dataset::Query* query() const { return query_; }

    // Fixed grid columns, each bound to a field name (empty: bound to nothing). Without them
    // the model shows every field of the query.
    void setBoundColumns(const QVector<QString>& fieldNames);
    void bindColumn(int column, const QString& fieldName);
    QString boundFieldName(int column) const;
    bool hasBoundColumns() const { return !bound_.isEmpty(); }

    // The column shown as a check box: checked when the field reads "1"; toggling writes 1 or 0
    // through the query (edit and post).
    void setCheckColumn(int column) { checkColumn_ = column; }
    int checkColumn() const { return checkColumn_; }
    void setHeaderCaption(int column, const QString& caption);

    // Text colour of a row that is not the selected one (an invalid colour: the default).
    void setRowTextColor(std::function<QColor(int row)> color) { rowTextColor_ = std::move(color); }

    // Field index of a grid column, -1 when unbound or unknown.
    int fieldIndex(int column) const;
    // Toggles the check box of a row; raises when the query refuses the change.
    void toggleCheck(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void reset();
    void resolveFields();
    void onRowChanged(int row);

    QPointer<dataset::Query> query_;
    QVector<QString> bound_;
    QVector<QString> captions_;
    QVector<int> fieldIndexes_;
    int checkColumn_ = -1;
    int rowCount_ = 0;
    std::function<QColor(int)> rowTextColor_;
};

} // namespace vorna::search
