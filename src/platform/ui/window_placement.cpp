/*
 * Places top-level windows on the free area of a screen. centreOnScreen centres a window's frame
 * on its own screen. centreOver shrinks a window to fit the screen of another widget, centres it
 * over that widget, and keeps it inside the free area. showMaximizedEverywhere sets the free-area
 * geometry before asking for the maximized state. Each function falls back to the primary screen
 * when the widget has none, and does nothing when there is no screen at all.
 */
#include "platform/ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vorna::ui {

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void centreOver(QWidget* window, const QWidget* over) {
    QScreen* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame thickness of `over` on each side, taken as the difference between its frame
    // rectangle and its client rectangle; the window is assumed to get the same frame.
    const QMargins frameMargins(over->geometry().left() - over->frameGeometry().left(),
                                over->geometry().top() - over->frameGeometry().top(),
                                over->frameGeometry().right() - over->geometry().right(),
                                over->frameGeometry().bottom() - over->geometry().bottom());
    // The client size that is left once those margins are taken from the free area; the window is
    // shrunk to it, so that its frame fits on the screen.
    const QSize fits = area.marginsRemoved(frameMargins).size();
    window->resize(window->size().boundedTo(fits));
    QRect frame(QPoint(), window->size().grownBy(frameMargins));
    frame.moveCenter(over->frameGeometry().center());
    // Never partly off the screen, where its title bar could not be reached.
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    // The upper bound has +1 because a QRect's right and bottom are inclusive: a 100-pixel-wide
    // frame on an area spanning 0..1919 may start at 1820 at the latest.
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    window->move(frame.topLeft());
}

void showMaximizedEverywhere(QWidget* window) {
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

} // namespace vorna::ui
