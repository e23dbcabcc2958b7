#include "platform/ui/grid_editor_lookup_grip.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QSizeGrip>

namespace vorna::ui {
namespace {

// Keeps the grip in the bottom right corner of the list window, over the list, so that it takes
// no room from the entries (a shorter list would show scroll arrows instead of its rows).
class GripPlacer : public QObject {
public:
    GripPlacer(QWidget* popup, QSizeGrip* grip) : QObject(popup), grip_(grip) {
        popup->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* popup = static_cast<QWidget*>(watched);
            const QSize size = grip_->sizeHint();
            grip_->setGeometry(popup->width() - size.width(), popup->height() - size.height(),
                               size.width(), size.height());
            grip_->raise();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSizeGrip* grip_;
};

} // namespace

void addResizeGrip(QComboBox* combo) {
    QWidget* popup = combo->view() ? combo->view()->parentWidget() : nullptr;
    if (!popup)
        return;
    auto* grip = new QSizeGrip(popup);
    grip->setObjectName(QStringLiteral("gridLookupSizeGrip"));
    new GripPlacer(popup, grip);
}

} // namespace vorna::ui
