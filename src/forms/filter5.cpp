/*
 * Builds the filter dialog: the toolbar strip with the OK and Cancela speed buttons, and a client
 * area below it for the fields a descendant adds. The dialog installs itself as an
 * application-wide event filter so it sees Return and Enter before the focused control does.
 * eventFilter turns such a key into a carriage return for FormKeyPress, and a key that
 * FormKeyPress sets to null is swallowed. OK and Cancela clear the focus from the active control,
 * then end the dialog with Accepted or Rejected.
 */
#include "forms/filter5.h"

#include "forms/key_preview.h"
#include "forms/toolbar_strip.h"
#include "platform/ui/module_application.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::forms {

TFilter5::TFilter5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Filter5"));
    setWindowTitle(QStringLiteral("Filter5"));
    applyFormFont(this);
    resize(405, 187);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolbarStrip strip = buildToolbarStrip(this, layout);
    Panel_ToolBar = strip.Panel_ToolBar;
    Bevel_Panel = strip.Bevel_Panel;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar1 = strip.ToolBar1;
    // Each button goes in just before the strip's trailing stretch, so OK, added first, sits left
    // of Cancela.
    SpeedButton2 = addSpeedButton(strip, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"),
                                  QString(), 76, 25);
    SpeedButton1 = addSpeedButton(strip, QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"),
                                  QString(), 76, 25);
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { SpeedButton2Click(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { SpeedButton1Click(); }); });

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("clientArea"));
    clientLayout_ = new QVBoxLayout(clientArea_);
    layout->addWidget(clientArea_, 1);

    // Installed on the application, the filter sees key events for every widget. isKeyPressForForm
    // narrows them to the first delivery inside this dialog.
    qApp->installEventFilter(this); // key preview
}

// The active control's exit handling runs before the result is set.
void TFilter5::SpeedButton2Click() {
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    done(QDialog::Accepted);
}

void TFilter5::SpeedButton1Click() {
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    done(QDialog::Rejected);
}

void TFilter5::FormKeyPress(QChar& key) {
    if (key != QLatin1Char('\r'))
        return;
    QWidget* control = activeControl(this);
    if (!control)
        return;
    // Inside a data grid Enter steps the selected column and is not swallowed, so the grid handles
    // it as well.
    if (TDBGrid* grid = dataGridOf(control)) {
        stepSelectedColumn(grid); // the grid gets the key too
        return;
    }
    // Anywhere else Enter is swallowed and the focus moves on as Tab would.
    key = QChar();
    try {
        focusNextChild();
    } catch (...) {
        // A control that refuses to lose the focus keeps it; nothing else happens.
    }
}

bool TFilter5::eventFilter(QObject* watched, QEvent* event) {
    if (!isKeyPressForForm(this, watched, event))
        return QDialog::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Only Return and Enter reach FormKeyPress here. Every other key passes through untouched.
    if (keyEvent->key() != Qt::Key_Return && keyEvent->key() != Qt::Key_Enter)
        return false;
    QChar key = QLatin1Char('\r');
    bool swallowed = false;
    ui::guarded([&] {
        FormKeyPress(key);
        // The key counts as swallowed only when FormKeyPress nulled it. An override that leaves
        // the carriage return in place lets the control receive Enter.
        swallowed = key.isNull();
    });
    return swallowed;
}

} // namespace vorna::forms
