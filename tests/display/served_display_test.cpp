// The parameter screen on the desktop served without a display (scripts/serve_screen.sh, as
// scripts/run.sh starts it), seen as its user sees it: the screen fills the desktop as a
// maximized window; "Simular" opens centred over it in a frame that moves and closes it, and
// closes with Escape and with its "Fechar" button. The pictures of the display are written to
// $VORNA_PICTURE_DIR.
#include "platform/ui/grid_editor_button_edit.h"
#include "tax/screen/screen_fixture.h"
#include "tax/screen/simular_window.h"

#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace vorna::testing {
namespace {

using Window = tax::TF_ParametrosIBS_CBS_IS_Simular;

QImage grabDisplay() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

void savePicture(const QImage& picture, const QString& name) {
    const QString folder = qEnvironmentVariable("VORNA_PICTURE_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + '/' + name, "PNG")) << name.toStdString();
    }
}

// The window manager's frame has settled where it will stay.
bool settled(const QWidget* window) {
    QRect last;
    for (int still = 0, waited = 0; waited < 5000; waited += 50) {
        QTest::qWait(50);
        still = window->frameGeometry() == last ? still + 1 : 0;
        last = window->frameGeometry();
        if (still == 4)
            return true;
    }
    return false;
}

// What the window manager lets the user do with a window (_NET_WM_ALLOWED_ACTIONS).
QString allowedActions(const QWidget* window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window->winId()), "_NET_WM_ALLOWED_ACTIONS"});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// The corners of the display are no longer the empty desktop's.
void expectCornersCovered(const QImage& empty, const QImage& shown) {
    ASSERT_EQ(empty.size(), shown.size());
    const int w = shown.width(), h = shown.height(), side = 24;
    for (const QPoint& corner :
         {QPoint(0, 0), QPoint(w - side, 0), QPoint(0, h - side), QPoint(w - side, h - side)}) {
        const QRect patch(corner, QSize(side, side));
        EXPECT_NE(empty.copy(patch), shown.copy(patch))
            << "the empty desktop shows at " << corner.x() << "," << corner.y();
    }
}

// With the example rules of a new installation, as a user first meets the screen.
class ServedDisplay : public ScreenFixture {
protected:
    TempDatabaseOptions databaseOptions() const override { return {.exampleRules = true}; }
};

TEST_F(ServedDisplay, ScreenFillsTheDesktopAndSimularOpensCentredAndCloses) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run inside scripts/serve_screen.sh";
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    const QImage empty = grabDisplay();

    openScreen();
    ASSERT_TRUE(settled(form));
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->frameGeometry().intersected(QGuiApplication::primaryScreen()->geometry()),
              desktop);
    const QImage screen = grabDisplay();
    expectCornersCovered(empty, screen);
    savePicture(screen, "tela.png");

    auto* button = form->findChild<QToolButton*>("B_Simular");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    auto* simular = form->findChild<Window*>();
    ASSERT_NE(simular, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(simular));
    ASSERT_TRUE(settled(simular));
    const QRect frame = simular->frameGeometry();
    EXPECT_TRUE(desktop.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // Within a few pixels: the frame is guessed from the maximized screen's, whose borders
    // differ from a normal window's by the window manager's border width.
    const QPoint offCentre = frame.center() - form->frameGeometry().center();
    EXPECT_LE(std::abs(offCentre.x()), 6) << "off the screen's centre by " << offCentre.x();
    EXPECT_LE(std::abs(offCentre.y()), 6) << "off the screen's centre by " << offCentre.y();
    // A title bar of the window manager's, to move and close it by.
    EXPECT_GT(simular->geometry().top(), frame.top());
    const QString actions = allowedActions(simular);
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_MOVE")) << actions.toStdString();
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.toStdString();
    // A simulation for the state of São Paulo, as the user guide shows it.
    QTest::keyClicks(simular->Edt_UF->lineEdit(), "SP");
    QTest::mouseClick(simular->Btn_Simular, Qt::LeftButton);
    QTest::qWait(200);
    savePicture(grabDisplay(), "simular.png");

    ASSERT_TRUE(QTest::qWaitForWindowActive(simular));
    QTest::keyClick(simular, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !simular->isVisible(); }, 5000)) << "Escape";

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(simular));
    EXPECT_EQ(simular->Btn_Fechar->text(), "Fechar");
    QTest::mouseClick(simular->Btn_Fechar, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !simular->isVisible(); }, 5000)) << "Fechar";

    // For the user guide: the general parameters' tab, as a click on it shows it.
    auto* tabs = form->PgC_Parametros;
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(tabs->indexOf(form->TbS_ParametrosGerais)).center());
    EXPECT_EQ(tabs->currentWidget(), form->TbS_ParametrosGerais);
    QTest::qWait(200);
    savePicture(form->grab().toImage(), "parametros_gerais.png");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
} // namespace vorna::testing
