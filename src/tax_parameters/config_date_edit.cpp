/*
 * A date editor on top of GridDateEditor that reads its date from the typed text as dd/MM/yyyy.
 * Empty text counts as valid and means no date. When the focus leaves the field with invalid text,
 * it emits invalidTextLeft, except when the focus only went to another window or a popup. It emits
 * edited on each user edit.
 */
#include "tax_parameters/config_date_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace vorna::tax {

ConfigDateEdit::ConfigDateEdit(QWidget* parent) : ui::GridDateEditor(parent) {
    setFrame(true);
    setMaximumWidth(110);
    QPalette p = palette();
    // A disabled field shows its background in the button colour instead of the normal base.
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Button));
    setPalette(p);
    // textEdited fires only on edits by the user, so setting the date from code does not emit
    // edited.
    connect(lineEdit(), &QLineEdit::textEdited, this, &ConfigDateEdit::edited);
}

QDate ConfigDateEdit::typedDate() const {
    // dd and MM require two digits. A day that does not exist, or text in any other format, gives
    // an invalid QDate, and so does empty text.
    return QDate::fromString(lineEdit()->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

bool ConfigDateEdit::holdsValidText() const {
    const QString text = lineEdit()->text().trimmed();
    return text.isEmpty() || typedDate().isValid();
}

void ConfigDateEdit::focusOutEvent(QFocusEvent* event) {
    // A modal dialog taking the focus is no leaving of the field.
    if (!holdsValidText() && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        emit invalidTextLeft();
    ui::GridDateEditor::focusOutEvent(event);
}

} // namespace vorna::tax
