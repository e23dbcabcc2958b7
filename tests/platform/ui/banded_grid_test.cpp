// The banded grid driven as a user would: focus following the query both ways, Tab and Enter,
// typing into a cell, moving to another row posting the edited row, editability switched at
// run time, the two-row header with its bands, the lock and the cell colours.
#include "grid_test_fixture.h"

#include "platform/dataset/exceptions.h"
#include "platform/ui/band_header.h"
#include "platform/ui/query_table_model.h"

#include <QImage>
#include <QLineEdit>

using namespace vorna;
using dataset::DataSetState;

class BandedGridTest : public vorna::testing::GridFixture {};

TEST_F(BandedGridTest, FocusedRowIsTheQueryCurrentRowBothWays) {
    rules.setCurrentRow(3);
    EXPECT_EQ(grid->focusedRow(), 3);
    clickCell(1, uf);
    EXPECT_EQ(rules.currentRow(), 1);
    EXPECT_EQ(grid->focusedRow(), 1);
    EXPECT_EQ(grid->focusedColumn(), uf);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(rules.currentRow(), 2);
    EXPECT_EQ(grid->focusedColumn(), uf); // the column is kept
    rules.close();
    rules.open(); // after a re-read the grid follows the query's row
    EXPECT_EQ(grid->focusedRow(), rules.currentRow());
}

TEST_F(BandedGridTest, TabAndEnterWalkTheVisibleCellsAndGoOnToTheNextRow) {
    // Visible columns in order: SELECIONADO, NIVEL, UF (band "Regra", fixed at the left), then
    // INICIO, ALIQUOTA ("Vigência"), then NOME under no band; ID is hidden.
    struct Case {
        Qt::Key key;
        int fromRow;
        ui::GridColumn* from;
        int toRow;
        ui::GridColumn* to;
    };
    const Case cases[] = {
        {Qt::Key_Tab, 0, selecionado, 0, nivel}, // ID is skipped
        {Qt::Key_Tab, 0, uf, 0, inicio},         // across bands
        {Qt::Key_Return, 0, aliquota, 0, nome},
        {Qt::Key_Tab, 0, nome, 1, selecionado}, // the last cell goes on to the next row
        {Qt::Key_Enter, 2, nome, 3, selecionado},
        {Qt::Key_Backtab, 3, selecionado, 2, nome},
        {Qt::Key_Tab, 4, nome, 4, nome}, // the last cell of the grid stays
    };
    for (const Case& c : cases) {
        focusCell(c.fromRow, c.from);
        QTest::keyClick(grid.get(), c.key);
        EXPECT_EQ(grid->focusedRow(), c.toRow) << c.from->objectName().toStdString();
        EXPECT_EQ(grid->focusedColumn(), c.to) << c.from->objectName().toStdString();
        EXPECT_EQ(rules.currentRow(), c.toRow);
    }
}

TEST_F(BandedGridTest, TypingIntoACellEditsTheRowAndEnterMovesOn) {
    int edits = 0;
    rules.afterEdit = [&](dataset::Query& q) {
        ++edits;
        q.fieldByName("NOME").setAsString("carimbada"); // the change stamp of a screen
    };
    focusCell(1, aliquota);
    QTest::keyClick(grid.get(), Qt::Key_7);
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(rules.state(), DataSetState::Edit); // the first keystroke enters editing
    EXPECT_EQ(edits, 1);
    QTest::keyClicks(keyTarget(), ",25");
    QTest::keyClick(keyTarget(), Qt::Key_Return);
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_DOUBLE_EQ(rules.valueAt(1, rules.fieldIndex("ALIQUOTA")).toDouble(), 7.25);
    EXPECT_EQ(cell(1, "NOME"), "carimbada");
    EXPECT_EQ(grid->focusedColumn(), nome);
    EXPECT_EQ(rules.state(), DataSetState::Edit); // posted only by Save or a row move
}

TEST_F(BandedGridTest, MovingToAnotherRowPostsTheEditedRow) {
    int posts = 0;
    rules.afterPost = [&](dataset::Query&) { ++posts; };
    focusCell(0, aliquota);
    QTest::keyClick(grid.get(), Qt::Key_9);
    QTest::keyClick(keyTarget(), Qt::Key_Tab); // the value is in the row, still editing
    ASSERT_EQ(rules.state(), DataSetState::Edit);
    clickCell(3, uf);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(rules.state(), DataSetState::Browse);
    EXPECT_EQ(cell(0, "ALIQUOTA"), "9");
    EXPECT_EQ(grid->focusedRow(), 3);
    EXPECT_EQ(rules.currentRow(), 3);
}

TEST_F(BandedGridTest, AFailedPostKeepsTheFocusOnTheEditedRow) {
    struct Case {
        const char* what;
        std::function<void()> failure;
        int messages; // texts that reach the error handler
    };
    const Case cases[] = {
        {"silent abort of a failed check", [] { dataset::abortSilently(); }, 0},
        {"error", [] { throw engine::Error("ORA-20001: falhou"); }, 1},
    };
    for (const Case& c : cases) {
        errors.clear();
        rules.beforePost = [&](dataset::Query&) { c.failure(); };
        focusCell(1, aliquota);
        QTest::keyClick(grid.get(), Qt::Key_5);
        QTest::keyClick(keyTarget(), Qt::Key_Tab);
        QTest::keyClick(grid.get(), Qt::Key_Down);
        EXPECT_EQ(rules.state(), DataSetState::Edit) << c.what;
        EXPECT_EQ(rules.currentRow(), 1) << c.what;
        EXPECT_EQ(grid->focusedRow(), 1) << c.what;
        EXPECT_EQ(errors.size(), c.messages) << c.what;
        clickCell(4, nome); // a click is refused the same way
        EXPECT_EQ(grid->focusedRow(), 1) << c.what;
        rules.beforePost = nullptr;
        rules.cancel();
    }
}

TEST_F(BandedGridTest, EditabilityIsSwitchedAtRunTime) {
    focusCell(0, nome);
    QTest::keyClick(grid.get(), Qt::Key_X);
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_EQ(rules.state(), DataSetState::Browse);

    grid->setColumnEditable("View_REGRANOME", true);
    EXPECT_TRUE(nome->isEditable());
    QTest::keyClick(grid.get(), Qt::Key_X);
    ASSERT_NE(openEditor(), nullptr);
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    EXPECT_EQ(cell(0, "NOME"), "x");
    rules.post();

    focusCell(0, aliquota);
    grid->setColumnEditable(aliquota, false);
    QTest::keyClick(grid.get(), Qt::Key_1);
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_EQ(cell(0, "ALIQUOTA"), "18.5");
}

TEST_F(BandedGridTest, HeaderShowsBandsAboveCaptionsFixedBandFirst) {
    ui::BandHeader* header = grid->bandHeader();
    // A row of band captions over two lines of column captions.
    EXPECT_EQ(header->height(), header->bandRowHeight() + header->captionRowHeight());
    EXPECT_GE(header->captionRowHeight(), 2 * header->fontMetrics().height());
    EXPECT_EQ(header->visualIndex(selecionado->index()), 0); // "Regra" added second, fixed left
    EXPECT_LT(header->visualIndex(uf->index()), header->visualIndex(inicio->index()));
    EXPECT_EQ(header->visualIndex(nome->index()), grid->columnCount() - 1);

    const QRect regraBand = header->bandRect(regra);
    EXPECT_EQ(regraBand.left(), header->sectionViewportPosition(selecionado->index()));
    EXPECT_EQ(regraBand.right(),
              header->sectionViewportPosition(uf->index()) + header->sectionSize(uf->index()) - 1);
    EXPECT_EQ(regraBand.left() + regraBand.width(), header->bandRect(vigencia).left());
    grid->setColumnVisible(uf, false);
    EXPECT_EQ(header->bandRect(regra).right(), header->sectionViewportPosition(nivel->index()) +
                                                   header->sectionSize(nivel->index()) - 1);

    // The "Vigência" band and its captions are painted in its colour.
    const QImage image = header->grab().toImage();
    const QPoint bandPoint = header->bandRect(vigencia).topLeft() + QPoint(3, 3);
    EXPECT_EQ(image.pixelColor(bandPoint), QColor(85, 170, 255));
    const QPoint captionPoint(header->sectionViewportPosition(inicio->index()) + 3,
                              header->bandRowHeight() + 3);
    EXPECT_EQ(image.pixelColor(captionPoint), QColor(85, 170, 255));
}

TEST_F(BandedGridTest, LockedGridWaitsAndCatchesUpOnce) {
    int resets = 0;
    QObject::connect(grid->tableModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    grid->beginUpdate();
    grid->beginUpdate();
    EXPECT_TRUE(grid->isLocked());
    const auto names = grid->displayTextsInGridOrder({id, nome});
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(names[4], (QStringList{"5", "Regra 5"}));
    for (const QStringList& row : names) // the snapshot survives deleting from the query
        if (rules.locate("ID", engine::Value(std::int64_t(row[0].toLongLong()))) && row[0] != "3")
            rules.deleteRecord();
    EXPECT_EQ(grid->rowCount(), 5);
    grid->endUpdate();
    EXPECT_TRUE(grid->isLocked());
    grid->endUpdate();
    EXPECT_FALSE(grid->isLocked());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->displayText(0, "View_REGRANOME"), "Regra 3");
    EXPECT_EQ(ui::BandedGrid::lockedText(), "Por favor, aguarde...");
}

TEST_F(BandedGridTest, CellColoursComeFromTheCallbackAndWinOverTheFocusedRow) {
    const QColor navy(0x00, 0x00, 0x80), grey(0xF0, 0xF0, 0xF0);
    grid->setCellStyleCallback([&](int row, const ui::GridColumn& column, ui::CellStyle& style) {
        if (row == grid->focusedRow()) {
            style.background = navy;
            style.textColor = Qt::white;
        } else if (&column == nome) {
            style.background = grey;
        }
    });
    focusCell(2, aliquota);
    const QImage image = grid->viewport()->grab().toImage();
    const auto pixel = [&](int row, const ui::GridColumn* c) {
        const QRect r = grid->visualRect(grid->model()->index(row, c->index()));
        return image.pixelColor(r.right() - 2, r.top() + 2); // clear of the text
    };
    EXPECT_EQ(pixel(0, nome), grey);
    EXPECT_EQ(pixel(2, nome), navy);
    EXPECT_EQ(pixel(2, uf), navy);
    EXPECT_NE(pixel(0, uf), grey);
    EXPECT_EQ(grid->cellStyle(2, *uf).textColor, QColor(Qt::white));
}
