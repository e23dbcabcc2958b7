#include "platform/ui/grid_editor_lookup_grip.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QSizeGrip>

namespace vorna::ui {

void addResizeGrip(QComboBox* combo) {
    QWidget* popup = combo->view() ? combo->view()->parentWidget() : nullptr;
    if (!popup)
        return;
    auto* grip = new QSizeGrip(popup);
    grip->setObjectName(QStringLiteral("gridLookupSizeGrip"));
    if (auto* box = qobject_cast<QBoxLayout*>(popup->layout()))
        box->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
}

} // namespace vorna::ui
