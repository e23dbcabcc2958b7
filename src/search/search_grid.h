// The read-only grid of the search dialogs: a table view over the query's table model with
// uniform row heights, bold clickable titles, rows read as the grid scrolls, whole-row selection
// that follows the query's current record, and a check-box column toggled by a click or the
// space bar.
//
// Its columns are one per field of the query, or a fixed set of grid columns each bound to a
// field by name (setBoundColumns), with an optional check-box column and a per-row text colour.
#pragma once

#include <QColor>
#include <QString>
#include <QTableView>
#include <QVector>

#include <functional>

namespace vorna::dataset {
class DataSource;
class Query;
} // namespace vorna::dataset

namespace vorna::ui {
class QueryTableModel;
} // namespace vorna::ui

namespace vorna::search {

class SearchGrid : public QTableView {
    Q_OBJECT
public:
    SearchGrid(dataset::Query* query, QWidget* parent = nullptr);

    ui::QueryTableModel* gridModel() const { return model_; }
    dataset::Query* query() const;
    // Makes the query's current record the grid's current row, on a visible column (call it
    // again after hiding columns).
    void followQueryRow(int row);

    // Fixed grid columns, each bound to a field name (empty: bound to nothing) and titled with
    // it. Without them the grid shows every field of the query.
    void setBoundColumns(const QVector<QString>& fieldNames);
    void bindColumn(int column, const QString& fieldName);
    void setHeaderCaption(int column, const QString& caption);
    // Field index of a grid column, -1 when unbound or unknown.
    int fieldIndex(int column) const;

    // The column shown as a check box: checked when the field reads "1"; toggling writes 1 or 0
    // through the query (edit and post).
    void setCheckColumn(int column);
    int checkColumn() const { return checkColumn_; }
    // Toggles the check box of a row; raises when the query refuses the change.
    void toggleCheck(int row);

    // Text colour of a row that is not the selected one (an invalid colour: the default).
    void setRowTextColor(std::function<QColor(int row)> color);

signals:
    void titleClicked(int column);
    // The check box of a row was toggled by the user (already written to the query).
    void checkToggled(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+End reaches the query's last row, read or not.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void toggleCheckAt(const QModelIndex& index);
    void markCheckColumn();

    dataset::DataSource* source_;
    ui::QueryTableModel* model_;
    int checkColumn_ = -1;
    bool syncing_ = false;
};

} // namespace vorna::search
