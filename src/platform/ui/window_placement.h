// Where the module's windows open.
#pragma once

class QWidget;

namespace vorna::ui {

// Moves a window so that its frame stands in the middle of the screen it is on (the primary
// screen when it has none yet), whatever window it belongs to.
void centreOnScreen(QWidget* window);

// Before its first showing: sizes a window to fit the screen that `over` is on and moves it so
// that its frame will stand in the middle of `over`'s (the frame guessed from `over`'s own,
// as the window manager draws the same around both).
void centreOver(QWidget* window, const QWidget* over);

// Opens a window maximized, filling the screen's free area also where no window manager
// carries out the maximizing (a bare X server, a served desktop).
void showMaximizedEverywhere(QWidget* window);

} // namespace vorna::ui
