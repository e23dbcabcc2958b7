// The banded data grid: a table view over a query reached through a data source, with a
// two-row header (bands above captions), editors per column, a cell-style callback, and the
// query's current record kept as the focused row in both directions.
//
// Moving the focus to another row while the row being edited is in insert or edit state posts
// it first, exactly as Save does; a post that fails (a failed check, an error) keeps the focus
// on the edited row. Tab and Enter move to the next cell, and from the last cell of a row on to
// the next row. While the grid is locked by beginUpdate() it shows "Por favor, aguarde...".
#pragma once

#include "platform/ui/banded_grid_column.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>

class QPainter;

#include <functional>
#include <memory>
#include <vector>

namespace vorna::dataset {
class DataSource;
class Query;
} // namespace vorna::dataset

namespace vorna::ui {

class BandHeader;
class GridItemDelegate;
class QueryTableModel;

struct GridBand {
    QString caption;
    bool fixedLeft = false; // kept at the left of the grid, before every other band
    QColor headerColor;     // invalid: the style's header colour
    int width = 0;          // nominal width in pixels; 0: the sum of its columns
};

class BandedGrid : public QTableView {
    Q_OBJECT
public:
    explicit BandedGrid(QWidget* parent = nullptr);
    ~BandedGrid() override;

    // The query the grid follows. The grid does not own the data source.
    void setDataSource(dataset::DataSource* source);
    dataset::DataSource* dataSource() const;
    dataset::Query* query() const;

    // Layout: bands first, then columns in display order (a column is shown under its band;
    // fixed bands come before the others whatever the order they were added in).
    int addBand(const GridBand& band); // returns the band's index
    int bandCount() const;
    const GridBand& band(int index) const;
    GridColumn* addColumn(const GridColumnSpec& definition);
    int columnCount() const;
    GridColumn* column(int index) const;
    GridColumn* columnByName(const QString& name) const;       // objectName, nullptr if none
    GridColumn* columnByField(const QString& fieldName) const; // first bound to it, or nullptr
    QList<GridColumn*> columns() const;

    // Run-time settings of a column.
    void setColumnEditable(GridColumn* column, bool editable);
    void setColumnEditable(const QString& name, bool editable);
    void setColumnVisible(GridColumn* column, bool visible);
    void setColumnVisible(const QString& name, bool visible);
    void setColumnWidth(GridColumn* column, int width);

    // Focus. Rows are grid rows (see rowsInGridOrder); focusing a row moves the query to it.
    GridColumn* focusedColumn() const;
    void setFocusedColumn(GridColumn* column); // also closes an open editor on another column
    void setFocusedColumn(const QString& name);
    int focusedRow() const; // -1 when none
    void setFocusedRow(int row);

    // The rows of the grid, in the grid's order (the grid may sort or filter on its own; a grid
    // row maps to a row of the query).
    int rowCount() const;
    QList<int> rowsInGridOrder() const; // query rows
    QString displayText(int row, GridColumn* column) const;
    QString displayText(int row, const QString& columnName) const;
    GridValue value(int row, GridColumn* column) const;
    GridValue value(int row, const QString& columnName) const;
    // The text the column shows for a value of its field, in any row.
    QString displayTextOf(GridColumn* column, const GridValue& value) const;
    // Writes a cell as an editor would (the query moves to the row and enters editing); runs no
    // column event. Raises on failure.
    void setValue(int row, GridColumn* column, const GridValue& value);
    // The displayed texts of some columns for every row, in the grid's order, taken at once, so
    // that a loop may change the query (delete rows) while going through them.
    QList<QStringList> displayTextsInGridOrder(const QList<GridColumn*>& columns) const;

    // Lock: the grid stops following the query and shows "Por favor, aguarde..." until the last
    // endUpdate(), which brings it up to date once. Nested.
    void beginUpdate();
    void endUpdate();
    bool isLocked() const;

    // Immediate posting: on, an editor writes its value to the row as soon as it changes; off,
    // when the cell is left. (The check box column always writes at once.)
    void setImmediatePost(bool on);
    bool immediatePost() const;

    // Colours of each painted data cell (row is a grid row). Called while painting: keep it cheap.
    using CellStyleCallback = std::function<void(int row, const GridColumn& column, CellStyle&)>;
    void setCellStyleCallback(CellStyleCallback callback);
    // Applies the callback for one cell (what painting uses; handy for checks).
    CellStyle cellStyle(int row, const GridColumn& column) const;

    // Closes an open editor, writing its value to the row (as leaving the cell does). Raises,
    // leaving the editor open, when its content cannot be written (a date typed in part).
    void commitOpenEditor();

    QueryTableModel* tableModel() const;
    BandHeader* bandHeader() const;

    // Width of the columns of the fixed bands, which stay at the left while the other columns
    // scroll sideways beneath them (0 when there is no fixed band).
    int fixedWidth() const;
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    static QString lockedText(); // "Por favor, aguarde...", translated

signals:
    void focusedColumnChanged(vorna::ui::GridColumn* column);
    void focusedRowChanged(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend class GridItemDelegate;
    void followQueryCurrentRow();
    bool postBeforeRowMove(int fromRow);
    bool queryIsEditing() const;
    void dropEditorAfterEditing();
    void setCellChosenByHandler(bool chosen); // see closeEditor
    void relayoutColumns();
    int shownWidth(const GridColumnSpec& definition) const;
    void fireButtonClick(GridColumn* column, int row);
    bool isFixedColumn(int logical) const;
    void paintFixedBand(QPainter& painter);
};

} // namespace vorna::ui
