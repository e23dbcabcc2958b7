// A plain data grid over a query: one column per field, rows read as the grid scrolls, the
// selected column stepped by Enter, and a title-click signal for sorting screens.
#pragma once

#include <QString>
#include <QTableView>

namespace vorna::dataset {
class DataSource;
class Query;
} // namespace vorna::dataset

namespace vorna::ui {
class QueryTableModel;
} // namespace vorna::ui

namespace vorna::forms {

class TDBGrid;

// A column of a TDBGrid: the field it shows.
class TColumn {
public:
    TColumn(TDBGrid* grid, int index) : grid_(grid), index_(index) {}
    TDBGrid* grid() const { return grid_; }
    int index() const { return index_; }
    QString fieldName() const;

private:
    TDBGrid* grid_;
    int index_;
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    void setDataSource(dataset::DataSource* source);
    dataset::DataSource* dataSource() const { return source_; }
    dataset::Query* dataSet() const;

    int columnCount() const;
    int selectedIndex() const; // the selected column
    void setSelectedIndex(int column);

signals:
    void titleClick(const vorna::forms::TColumn& column);

protected:
    // Ctrl+End reaches the query's last row, read or not.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    dataset::DataSource* source_ = nullptr;
    ui::QueryTableModel* model_;
    int selected_ = 0;
};

} // namespace vorna::forms
