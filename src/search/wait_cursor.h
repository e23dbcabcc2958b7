// The hourglass for the whole application while a statement is re-read, restored on every path.
#pragma once

#include <QApplication>
#include <QCursor>

namespace vorna::search {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace vorna::search
