/*
 * Builds a white, sunken panel with a centred, bold, blue label, created hidden as a child of the
 * form. showMessage places and shows it the first time and updates the text on every call. Each
 * call repaints at once and processes pending events, so that the text appears during long loops.
 * WaitPanelGuard hides the panel when its scope ends.
 */
#include "tax/screen/wait_panel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace vorna::tax {

WaitPanel::WaitPanel(QWidget* form) : QFrame(form) {
    setObjectName("Pn_StatusMensagem");
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    label_ = new QLabel(QStringLiteral("Aguarde..."), this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(17);
    f.setBold(true);
    label_->setFont(f);
    QPalette lp = label_->palette();
    lp.setColor(QPalette::WindowText, Qt::blue);
    label_->setPalette(lp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    hide();
}

void WaitPanel::showMessage(const QString& text) {
    // Placement happens only when the panel is hidden, so repeated messages during one loop do not
    // move it. At 500×100 in a 1000×600 form, the panel lands at (250, 250).
    if (isHidden()) {
        QCoreApplication::processEvents();
        resize(500, 100);
        repaint();
        const QWidget* form = parentWidget();
        move(form->width() / 2 - width() / 2, form->height() / 2 - height() / 2);
        label_->setText(QStringLiteral("Aguarde..."));
        show();
        raise();
    }
    // Each call repaints and then processes pending events, so any queued user input is also
    // handled in the middle of the caller's loop.
    label_->setText(text);
    repaint();
    QCoreApplication::processEvents();
}

void WaitPanel::hideMessage() {
    hide();
}

QString WaitPanel::text() const {
    return label_->text();
}

} // namespace vorna::tax
