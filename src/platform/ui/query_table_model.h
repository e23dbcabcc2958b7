// The table model of every grid over a query reached through a data source: one model column
// per declared column (QueryModelColumn), or one per field of the query; values read in place
// from the query's rows; rows read as the view needs them when fetching on demand.
//
// The model never catches: a failed write raises to the caller (the grid's editors run it in the
// module application's guard). It shows no messages.
#pragma once

#include "platform/dataset/data_source.h"
#include "platform/engine/value.h"
#include "platform/ui/banded_grid_column.h"
#include "platform/ui/query_model_column.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace vorna::dataset {
class Query;
} // namespace vorna::dataset

namespace vorna::ui {

class GridLookupSource;

class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        // The typed value of the field (engine::Value kept in a QVariant).
        ValueRole = Qt::UserRole + 1,
    };

    using Column = QueryModelColumn;

    explicit QueryTableModel(QObject* parent = nullptr);
    ~QueryTableModel() override;

    // Follow the data source's query (reset at once).
    void setDataSource(dataset::DataSource* source);
    dataset::DataSource* dataSource() const { return source_; }
    dataset::Query* query() const;

    void setColumns(const QVector<Column>& columns);
    void appendColumn(const Column& column);
    // Replaces the settings of one column (its field, title, check box...).
    void setColumn(int index, const Column& column);
    const Column& column(int index) const { return columns_[index]; }
    // One column per field of the query, titled with the field's name, following the fields of
    // each opening; setColumns ends it.
    void setEveryField();
    bool showsEveryField() const { return everyField_; }
    int fieldIndexOf(int column) const; // field of the query, -1 when unknown
    void setColumnEditable(int column, bool editable);

    // Cell colours; row is a model row. Asked by ForegroundRole/BackgroundRole/FontRole.
    using StyleCallback = std::function<void(int row, int column, CellStyle&)>;
    void setStyleCallback(StyleCallback callback);
    CellStyle cellStyle(int row, int column) const;
    // While a cell is painted its delegate works the style out once and lends it here, so the
    // style roles asked during that paint do not run the callback again (nullptr: no loan).
    void lendPaintStyle(const CellStyle* style) const { lentStyle_ = style; }

    // On demand the model counts the rows the query has read and asks for more as the view
    // scrolls (canFetchMore/fetchMore); otherwise it reads every row of the query at once.
    void setFetchOnDemand(bool onDemand);
    bool fetchesOnDemand() const { return onDemand_; }
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void fetchAll(); // every row of the query, for loops over the rows

    // While frozen the model ignores the query and keeps its row count; thaw() resets it once.
    void freeze();
    void thaw();
    bool isFrozen() const { return frozen_ > 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the field of the row (moving the query to it first); the query enters editing.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Typed access for editors and loops.
    engine::Value valueAt(int row, int column) const;
    QString displayTextAt(int row, int column) const;
    // The text displayTextAt gives for `value` in the column's field (empty for a column bound
    // to no field of the open query).
    QString displayTextOf(int column, const engine::Value& value) const;
    void writeValue(int row, int column, const engine::Value& value); // raises on failure
    // Ticks or clears the check box of a cell whether the column is editable or not (for views
    // that toggle it themselves); the row enters editing. Raises on failure.
    void toggleCheck(const QModelIndex& index);

    static QVariant toVariant(const engine::Value& value);
    static engine::Value fromVariant(const QVariant& value);

private:
    void resolveFields();
    void writeCheck(int row, int column, bool checked);
    void onRowChanged(int row);
    void onLayoutChanged();
    void onRowsFetched(int first, int last);
    int queryRows() const; // the rows the model shows of an active query

    QPointer<dataset::DataSource> source_;
    QVector<Column> columns_;
    QVector<int> fieldIndexes_;
    StyleCallback style_;
    mutable const CellStyle* lentStyle_ = nullptr;
    int frozen_ = 0;
    bool layoutMissed_ = false; // the query's rows changed while frozen
    bool dataMissed_ = false;   // values changed while frozen
    int rowCount_ = 0;
    bool onDemand_ = false;
    bool everyField_ = false;
    // A reset or an insert is being reported: more rows then would be a change nested in it.
    bool notifying_ = false;
};

} // namespace vorna::ui

Q_DECLARE_METATYPE(vorna::engine::Value)
