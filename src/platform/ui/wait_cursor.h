// The hourglass for the whole application while a long step runs, restored on every path.
// The guards without widgets are in platform/dataset/guards.h.
#pragma once

#include <QApplication>
#include <QCursor>

namespace vorna::ui {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace vorna::ui
