/*
 * Builds the button-edit cell editor as a frameless line edit beside a "..." tool button in a
 * zero-margin row, with the line edit as the focus proxy. Key presses in the line edit pass
 * through this widget's own event filter. There, F3 emits buttonClicked just as the button does,
 * and the keys that leave the cell are re-sent to the widget itself. Typed text is turned to upper
 * case in place when the upper-case flag is on.
 */
#include "platform/ui/grid_editor_button_edit.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace vorna::ui {

GridButtonEditEditor::GridButtonEditEditor(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
    setObjectName(QStringLiteral("gridButtonEdit"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_->setFrame(false);
    button_->setText(QStringLiteral("..."));
    button_->setFocusPolicy(Qt::NoFocus); // the text keeps the focus while the search runs
    button_->setCursor(Qt::ArrowCursor);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    // Focus given to the whole editor goes to the text, so the grid's editor focus lands where
    // typing happens.
    setFocusProxy(edit_);
    setAutoFillBackground(true);
    edit_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &GridButtonEditEditor::buttonClicked);
    connect(edit_, &QLineEdit::textEdited, this, &GridButtonEditEditor::turnToUpperCase);
}

QString GridButtonEditEditor::text() const {
    return edit_->text();
}

void GridButtonEditEditor::setText(const QString& text) {
    // Upper case is applied only while the flag is on; turning the flag on later does not touch
    // text already shown.
    edit_->setText(upperCase_ ? text.toUpper() : text);
}

void GridButtonEditEditor::setTextReadOnly(bool readOnly) {
    edit_->setReadOnly(readOnly);
}

void GridButtonEditEditor::turnToUpperCase(const QString& text) {
    if (!upperCase_)
        return;
    const QString upper = text.toUpper();
    // Returning when nothing changes keeps setText from running on every keystroke; setText does
    // not emit textEdited, so the call below does not come back here.
    if (upper == text)
        return;
    // setText moves the cursor to the end, so the position is saved and restored to keep a letter
    // typed mid-text from sending the cursor away.
    const int cursor = edit_->cursorPosition();
    edit_->setText(upper);
    edit_->setCursorPosition(cursor);
}

bool GridButtonEditEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F3) {
            emit buttonClicked();
            return true;
        }
        // The grid's delegate watches this widget, not the text inside it: hand it the keys
        // that leave the cell.
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: {
            // The copy is delivered to this widget at once, and returning true stops the line edit
            // from also acting on the original key.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(this, &copy);
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorna::ui
