// The open list of a lookup column can be made larger by the user with its size grip.
#include "grid_test_fixture.h"

#include "platform/ui/grid_editor_lookup_combo.h"

#include <QAbstractItemView>
#include <QSizeGrip>

using namespace vorna;

namespace {

class LookupResizeTest : public vorna::testing::GridFixture {};

} // namespace

TEST_F(LookupResizeTest, OpenListGrowsWithItsGrip) {
    focusCell(0, nivel);
    // F2 opens the editor of the focused NIVEL cell, and openEditor then takes the widget placed
    // at the grid's current index.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    auto* combo = qobject_cast<ui::GridLookupComboEditor*>(openEditor());
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    // The open list sits in its own top-level popup window, so the grip and both sizes are read
    // from that window rather than from the view.
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(popup->isVisible());
    auto* grip = popup->findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    ASSERT_TRUE(grip->isVisible());
    const QSize before = popup->size();

    // The drag goes from the grip's centre 80 right and 60 down, and the test asks only that both
    // sides grow, by any amount.
    const QPoint start = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, start);
    QTest::mouseMove(grip, start + QPoint(80, 60));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, start + QPoint(80, 60));
    EXPECT_GT(popup->width(), before.width());
    EXPECT_GT(popup->height(), before.height());
    combo->hidePopup();
}
