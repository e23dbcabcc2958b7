#include "tax/screen/config_date_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace vorna::tax {
namespace {

// The date that stands for "no date": shown as an empty text.
const QDate kEmptyDate(1753, 1, 1);

} // namespace

ConfigDateEdit::ConfigDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(kEmptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setMaximumWidth(110);
    QPalette p = palette();
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
    setPalette(p);
    connect(lineEdit(), &QLineEdit::textEdited, this, &ConfigDateEdit::edited);
}

bool ConfigDateEdit::isEmpty() const {
    return date() == minimumDate();
}

void ConfigDateEdit::setDateOrNull(const QDate& value) {
    digitsSinceEmpty_ = -1;
    setDate(value.isValid() ? value : minimumDate());
}

QDate ConfigDateEdit::typedDate() const {
    return QDate::fromString(lineEdit()->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

bool ConfigDateEdit::holdsValidText() const {
    const QString text = lineEdit()->text().trimmed();
    if (text.isEmpty())
        return true;
    return typedDate().isValid() && (digitsSinceEmpty_ < 0 || digitsSinceEmpty_ >= 8);
}

void ConfigDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        digitsSinceEmpty_ = -1;
        setDate(minimumDate());
        emit edited();
        event->accept();
        return;
    }
    const bool digit = !event->text().isEmpty() && event->text().at(0).isDigit();
    if (isEmpty() && digit) {
        // The typed digits need a date to land in; until all eight are typed the field counts
        // as half typed.
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
        digitsSinceEmpty_ = 0;
    }
    if (digit && digitsSinceEmpty_ >= 0)
        ++digitsSinceEmpty_;
    QDateEdit::keyPressEvent(event);
}

void ConfigDateEdit::focusOutEvent(QFocusEvent* event) {
    // A modal dialog taking the focus is no leaving of the field.
    if (!holdsValidText() && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        emit invalidTextLeft();
    QDateEdit::focusOutEvent(event);
}

} // namespace vorna::tax
