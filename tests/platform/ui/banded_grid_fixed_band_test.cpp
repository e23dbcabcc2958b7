// The fixed "Regra" band of the banded grid stays at the left while the other columns scroll
// sideways beneath it: its cells are painted, hit and edited where they stay, its band caption
// follows its columns, and Tab brings a scrolled column out from under it.
#include "grid_test_fixture.h"

#include "platform/ui/band_header.h"
#include "platform/ui/width_scale.h"

#include <QImage>
#include <QScrollBar>

using namespace vorna;

namespace {

class FixedBandTest : public vorna::testing::GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // Narrower than its columns, so it scrolls sideways; scaled as the column widths are.
        grid->resize(int(420 * ui::widthScale(grid->font())), 300);
        QTest::qWait(0);
        header = grid->bandHeader();
    }
    int fixedColumnsWidth() const {
        int width = 0;
        for (const ui::GridColumn* c : {selecionado, nivel, uf})
            width += header->sectionSize(c->index());
        return width;
    }
    void scrollToTheEnd() {
        QScrollBar* bar = grid->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
    }
    QImage cellImage(int row, const ui::GridColumn* column) {
        const QRect rect = grid->visualRect(grid->model()->index(row, column->index()));
        return grid->viewport()->grab(rect).toImage();
    }
    ui::BandHeader* header = nullptr;
};

} // namespace

TEST_F(FixedBandTest, FixedCellsStayWhereTheyArePaintedAndHit) {
    EXPECT_EQ(grid->fixedWidth(), fixedColumnsWidth());
    focusCell(3, nome);
    const QRect before = grid->visualRect(grid->model()->index(1, uf->index()));
    const QImage ufBefore = cellImage(1, uf);
    const QImage levelBefore = cellImage(2, nivel);
    scrollToTheEnd();

    EXPECT_EQ(grid->visualRect(grid->model()->index(1, uf->index())), before);
    EXPECT_EQ(cellImage(1, uf), ufBefore);
    EXPECT_EQ(cellImage(2, nivel), levelBefore);
    EXPECT_EQ(grid->indexAt(before.center()), grid->model()->index(1, uf->index()));
    // The scrolled columns show only to the right of the band.
    EXPECT_GE(grid->columnViewportPosition(nome->index()), grid->fixedWidth());

    const int scrolled = grid->horizontalScrollBar()->value();
    clickCell(1, uf); // a click on a fixed cell does not scroll back
    EXPECT_EQ(grid->focusedRow(), 1);
    EXPECT_EQ(grid->focusedColumn(), uf);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), scrolled);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(FixedBandTest, EditorOfAFixedCellOpensWhereTheCellIs) {
    scrollToTheEnd();
    clickCell(0, uf);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QWidget* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry(), grid->visualRect(grid->model()->index(0, uf->index())));
    EXPECT_LT(editor->geometry().right(), grid->fixedWidth());
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
}

TEST_F(FixedBandTest, TabBringsAScrolledColumnOutFromUnderTheBand) {
    scrollToTheEnd();
    focusCell(0, uf);
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    ASSERT_EQ(grid->focusedColumn(), inicio);
    EXPECT_EQ(grid->columnViewportPosition(inicio->index()), grid->fixedWidth());
    EXPECT_EQ(header->bandRect(vigencia).left(), grid->fixedWidth());
}

TEST_F(FixedBandTest, BandCaptionsFollowTheirColumns) {
    scrollToTheEnd();
    const QRect regraBand = header->bandRect(regra);
    EXPECT_EQ(regraBand.left(), 0);
    EXPECT_EQ(regraBand.width(), fixedColumnsWidth());
    // A band scrolled partly beneath the fixed one is cut at its edge, never drawn under it.
    const QRect vigenciaBand = header->bandRect(vigencia);
    EXPECT_TRUE(!vigenciaBand.isValid() || vigenciaBand.left() >= grid->fixedWidth());

    grid->setColumnWidth(nivel, 200);
    EXPECT_EQ(grid->fixedWidth(), fixedColumnsWidth());
    EXPECT_EQ(header->bandRect(regra).width(), fixedColumnsWidth());

    // The header paints the band's caption cell at the left, in its own colour, over the
    // scrolled captions.
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const QImage image = header->grab().toImage();
    const QPoint captionPoint(header->sectionPosition(uf->index()) + 3,
                              header->bandRowHeight() + 3);
    EXPECT_EQ(image.pixelColor(captionPoint), header->palette().button().color());
    EXPECT_EQ(header->shownPosition(uf->index()), header->sectionPosition(uf->index()));
}
