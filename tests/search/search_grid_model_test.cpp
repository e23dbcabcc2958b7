// The grid model follows its query through opening, re-reading, marks and closing.
#include "search_fixture.h"

#include "platform/dataset/query.h"
#include "platform/ui/query_table_model.h"
#include "search/search_grid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>

using namespace vorna;
using namespace vorna::testing;

TEST_F(SearchFixture, GridModelFollowsItsQuery) {
    dataset::Query query;
    query.setDatabaseName("Data_Base");
    search::SearchGrid grid(&query);
    ui::QueryTableModel* model = grid.gridModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Before the query opens the model reports no rows and no columns, and the tester created
    // above stops the test at once if any later change breaks the item-model rules.
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
    query.setSql(QStringList{"select ID_CIDADE, DESCRICAO from CIDADE order by ID_CIDADE"});
    query.open();
    // Opening fills the model from the query's rows: the fixture's CIDADE table gives eight rows,
    // and the header text is the field name as the query returns it.
    EXPECT_EQ(model->rowCount(), 8);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "DESCRICAO");
    EXPECT_EQ(model->index(6, 1).data().toString(), "Niterói");
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    // The current row is kept in step both ways: a grid cell moves the query's current row, and
    // moving the query's row moves the grid's current index.
    grid.setCurrentIndex(model->index(4, 1));
    EXPECT_EQ(query.currentRow(), 4);
    query.setCurrentRow(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);

    // Closing the query empties the model again.
    query.close();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(SearchFixture, GridModelBoundColumnsAndCheckColumn) {
    dataset::Query query;
    query.setDatabaseName("Data_Base");
    query.setCachedUpdates(true);
    search::SearchGrid grid(&query);
    ui::QueryTableModel* model = grid.gridModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Three unnamed bound columns fix the grid at three columns whatever the query selects; only
    // the columns given a name by bindColumn read a field.
    grid.setBoundColumns(QVector<QString>(3));
    grid.setCheckColumn(0);
    grid.bindColumn(0, "SEL");
    grid.bindColumn(2, "DESCRICAO");
    // Row 1 gets red; the other rows return an invalid QColor, which the model reports as no
    // ForegroundRole value.
    grid.setRowTextColor([](int row) { return row == 1 ? QColor(Qt::red) : QColor(); });

    query.setSql(QStringList{"select 0 SEL, DESCRICAO from CIDADE order by ID_CIDADE"});
    query.open();
    EXPECT_EQ(model->columnCount(), 3);
    // Column 1 is bound to no field, so it has no field index and its cells hold no data.
    EXPECT_EQ(grid.fieldIndex(1), -1);
    EXPECT_FALSE(model->index(0, 1).data().isValid());
    EXPECT_EQ(model->index(0, 2).data().toString(), "São Paulo");
    EXPECT_EQ(model->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model->index(0, 2).data(Qt::ForegroundRole).isValid());
    // The check column reads SEL, which the statement selects as 0 for every row, so every row
    // starts unchecked.
    EXPECT_EQ(model->index(3, 0).data(Qt::CheckStateRole), Qt::Unchecked);

    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // Each toggle flips row 3's mark and emits dataChanged; a second toggle brings it back to
    // unchecked.
    grid.toggleCheck(3);
    EXPECT_EQ(model->index(3, 0).data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_GE(changed.count(), 1);
    grid.toggleCheck(3);
    EXPECT_EQ(model->index(3, 0).data(Qt::CheckStateRole), Qt::Unchecked);
}
