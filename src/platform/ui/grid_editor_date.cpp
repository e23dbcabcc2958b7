#include "platform/ui/grid_editor_date.h"

#include <QKeyEvent>

namespace vorna::ui {

namespace {
// The date that stands for "no date": shown as an empty text.
const QDate emptyDate(1753, 1, 1);
} // namespace

GridDateEditor::GridDateEditor(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(emptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setFrame(false);
}

void GridDateEditor::setDateOrNull(const QDate& date) {
    if (date.isValid())
        setDate(date);
    else
        setEmpty();
}

void GridDateEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        setEmpty();
        event->accept();
        return;
    }
    if (isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        // Typing into an empty date starts from today, so the typed digits land in a real date.
        setDate(QDate::currentDate());
        selectAll();
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace vorna::ui
