// The grid's table model over a query: Qt's model checks while the query changes, the roles a
// cell answers, lookup texts, and freezing while the grid is locked.
#include "grid_test_fixture.h"

#include "platform/ui/query_table_model.h"

#include <QAbstractItemModelTester>

using namespace vorna;
using ui::QueryTableModel;

// GridFixture supplies the grid, the `rules` query, the `levels` lookup query and the column
// pointers. at() turns a row and a grid column into a model index through the column's position.
class QueryTableModelTest : public vorna::testing::GridFixture {
protected:
    QueryTableModel* model() const { return grid->tableModel(); }
    QModelIndex at(int row, const ui::GridColumn* column) const {
        return model()->index(row, column->index());
    }
};

TEST_F(QueryTableModelTest, StaysConsistentWhileTheQueryChanges) {
    // In Fatal mode the tester checks Qt's model rules on every change signal and aborts at the
    // first violation, while the query appends, cancels, posts, deletes, closes and reopens.
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model()->rowCount(), 5);
    EXPECT_EQ(model()->columnCount(), 7); // the declared columns, not every field
    // Appending adds an unposted row (5 becomes 6), and cancelling removes it again.
    rules.append();
    EXPECT_EQ(model()->rowCount(), 6);
    rules.cancel();
    EXPECT_EQ(model()->rowCount(), 5);
    rules.setCurrentRow(2);
    rules.fieldByName("NOME").setAsString("Alterada");
    rules.post();
    EXPECT_EQ(model()->data(at(2, nome)).toString(), "Alterada");
    rules.deleteRecord();
    EXPECT_EQ(model()->rowCount(), 4);
    // A closed query leaves no rows, so index (0, 0) is invalid and its data is empty.
    rules.close();
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_FALSE(model()->data(model()->index(0, 0)).isValid());
    rules.open();
    EXPECT_EQ(model()->rowCount(), 5);
}

// The NIVEL cell shows the lookup name for key 2 and gives the key under EditRole. SELECIONADO "1"
// becomes Qt::Checked with no display text, while displayText still returns the raw "1".
TEST_F(QueryTableModelTest, CellsAnswerTextValueCheckStateAndLookupText) {
    rules.setCurrentRow(1);
    rules.fieldByName("SELECIONADO").setAsString("1");
    rules.fieldByName("NIVEL").setAsInteger(2);
    rules.post();
    EXPECT_EQ(model()->data(at(1, nivel)).toString(), "SOMENTE ESTADO");  // the level's name
    EXPECT_EQ(model()->data(at(1, nivel), Qt::EditRole).toLongLong(), 2); // its key
    EXPECT_EQ(model()->data(at(1, uf)).toString(), "SP");
    EXPECT_EQ(model()->data(at(1, selecionado), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model()->data(at(0, selecionado), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model()->data(at(1, selecionado)).isValid()); // the box is painted, not "1"
    EXPECT_EQ(grid->displayText(1, selecionado), "1");         // but loops read the text
    EXPECT_EQ(model()->headerData(uf->index(), Qt::Horizontal).toString(), "UF Destino");

    // ALIQUOTA is editable and NOME is read-only. The check column is checkable but not editable.
    const auto flags = [&](const ui::GridColumn* c) { return model()->flags(at(0, c)); };
    EXPECT_TRUE(flags(aliquota) & Qt::ItemIsEditable);
    EXPECT_FALSE(flags(nome) & Qt::ItemIsEditable);
    EXPECT_TRUE(flags(selecionado) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(flags(selecionado) & Qt::ItemIsEditable); // toggled in place, no editor
}

// The lookup text is read again once the lookup query reopens. After the row for level 1 is
// deleted, the cell falls back to the key, "1".
TEST_F(QueryTableModelTest, LookupTextFollowsTheLookupQuery) {
    EXPECT_EQ(model()->data(at(0, nivel)).toString(), "ESTADO E PRODUTO");
    host->execute("UPDATE VORNA_FIS.NIVEL_REGRA SET DESCRICAO = 'UF, CNAE E NCM' WHERE NIVEL = 1");
    levels.close();
    levels.open();
    EXPECT_EQ(model()->data(at(0, nivel)).toString(), "UF, CNAE E NCM");
    host->execute("DELETE VORNA_FIS.NIVEL_REGRA WHERE NIVEL = 1");
    levels.close();
    levels.open();
    EXPECT_EQ(model()->data(at(0, nivel)).toString(), "1"); // no entry: the key itself
}

// Writing an editable cell moves the current row to 3, puts the query into Edit (afterEdit runs
// once) and stores 7.25. A read-only cell refuses the write, and Qt::Checked under CheckStateRole
// stores "1".
TEST_F(QueryTableModelTest, WritingACellPutsTheRowIntoEditing) {
    int edits = 0;
    rules.afterEdit = [&](dataset::Query&) { ++edits; };
    EXPECT_TRUE(model()->setData(at(3, aliquota), 7.25));
    EXPECT_EQ(rules.currentRow(), 3);
    EXPECT_EQ(rules.state(), dataset::DataSetState::Edit);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(rules.valueAt(3, rules.fieldIndex("ALIQUOTA")).toDouble(), 7.25);
    EXPECT_FALSE(model()->setData(at(3, nome), "not editable"));
    EXPECT_TRUE(model()->setData(at(3, selecionado), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(cell(3, "SELECIONADO"), "1");
}

// While frozen, the count stays at 5 although two rows are deleted from row 0. On thaw it drops to
// 3, and the former third row, "Regra 3", becomes row 0.
TEST_F(QueryTableModelTest, FrozenModelKeepsItsRowsUntilThawed) {
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    model()->freeze();
    rules.setCurrentRow(0);
    rules.deleteRecord();
    rules.deleteRecord();
    EXPECT_EQ(model()->rowCount(), 5);
    // A row the query no longer has reads empty, never out of range.
    EXPECT_TRUE(model()->data(model()->index(4, nome->index())).toString().isEmpty());
    model()->thaw();
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(model()->data(at(0, nome)).toString(), "Regra 3");
}

// The callback is asked about each cell. Row 1 gets red text and the NOME column a grey
// background; cells it leaves untouched return invalid roles, so the view uses its defaults.
TEST_F(QueryTableModelTest, StyleRolesComeFromTheCallback) {
    grid->setCellStyleCallback([&](int row, const ui::GridColumn& column, ui::CellStyle& style) {
        if (row == 1)
            style.textColor = Qt::red;
        if (&column == nome)
            style.background = QColor(0xF0, 0xF0, 0xF0);
    });
    EXPECT_EQ(model()->data(at(1, uf), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model()->data(at(0, uf), Qt::ForegroundRole).isValid());
    // QColor(0xF0F0F0) is the same opaque grey as QColor(0xF0, 0xF0, 0xF0).
    EXPECT_EQ(model()->data(at(0, nome), Qt::BackgroundRole).value<QColor>(), QColor(0xF0F0F0));
    EXPECT_FALSE(model()->data(at(0, uf), Qt::BackgroundRole).isValid());
}
