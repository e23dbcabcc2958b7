// Where the module's windows open.
#pragma once

class QWidget;

namespace vorna::ui {

// Moves a window so that its frame stands in the middle of the screen it is on (the primary
// screen when it has none yet), whatever window it belongs to.
void centreOnScreen(QWidget* window);

} // namespace vorna::ui
