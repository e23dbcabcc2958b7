// The read-only grid of the search dialogs: a table view over a SearchGridModel with uniform
// row heights, bold clickable titles, whole-row selection that follows the query's current
// record, and a check-box column toggled by a click or the space bar.
#pragma once

#include <QTableView>

namespace vorna::dataset {
class Query;
}

namespace vorna::search {

class SearchGridModel;

class SearchGrid : public QTableView {
    Q_OBJECT
public:
    SearchGrid(dataset::Query* query, QWidget* parent = nullptr);

    SearchGridModel* gridModel() const { return model_; }
    dataset::Query* query() const;
    // Makes the query's current record the grid's current row, on a visible column (call it
    // again after hiding columns).
    void followQueryRow(int row);

signals:
    void titleClicked(int column);
    // The check box of a row was toggled by the user (already written to the query).
    void checkToggled(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void toggleCheckAt(const QModelIndex& index);

    SearchGridModel* model_;
    bool syncing_ = false;
};

} // namespace vorna::search
