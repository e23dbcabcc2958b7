/*
 * Reads the text of a masked date field into a TypedDate (empty, valid, incomplete or impossible),
 * and builds the date cell editor on top of it. Each textChanged runs followText, which emits
 * dateChanged only when the text names an acceptable date other than the last one it named. The
 * calendar popup is created on first use and writes its pick back through setDateOrNull. Delete
 * and Alt+Down are handled before the line edit sees them.
 */
#include "platform/ui/grid_editor_date.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

namespace vorna::ui {

namespace {
const QString dateFormat = QStringLiteral("dd/MM/yyyy");
// Validity dates before this year are typing slips, not rules.
constexpr int firstYear = 1900;
} // namespace

QString TypedDate::problem(const QString& shownText) const {
    // The mask's '_' blanks become spaces and are trimmed, so the message quotes only what was
    // typed; "12/05/____" is shown as "12/05/".
    const QString shown = QString(shownText).replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
    switch (kind) {
    case Kind::Incomplete:
        return QStringLiteral("Data incompleta: \"%1\". Informe dia, mês e ano (dd/mm/aaaa).")
            .arg(shown);
    case Kind::Impossible:
        return QStringLiteral("Data inválida: \"%1\".").arg(shown);
    default:
        return {};
    }
}

TypedDate parseTypedDate(const QString& text) {
    QString digits;
    int typed = 0;
    // Digits are kept, slashes are dropped, and any other character becomes a space, so a gap
    // keeps the text from reading as a date. For example, "12/ 5/2024" gives "12 52024": seven
    // digits typed, so Incomplete.
    for (QChar c : text) {
        if (c.isDigit()) {
            digits += c;
            ++typed;
        } else if (c != QLatin1Char('/')) {
            digits += QLatin1Char(' ');
        }
    }
    TypedDate result;
    if (typed == 0)
        return result;
    // Only eight digits with no blank among them can be a date; anything less is Incomplete, and
    // nothing is filled in for the user.
    if (typed != 8 || digits.size() != 8) {
        result.kind = TypedDate::Kind::Incomplete;
        return result;
    }
    // fromString rejects days that do not exist: "31022024" (31 February) gives an invalid date,
    // so Impossible, as does any year before firstYear.
    const QDate date = QDate::fromString(digits, QStringLiteral("ddMMyyyy"));
    if (!date.isValid() || date.year() < firstYear) {
        result.kind = TypedDate::Kind::Impossible;
        return result;
    }
    result.kind = TypedDate::Kind::Valid;
    result.date = date;
    return result;
}

GridDateEditor::GridDateEditor(QWidget* parent) : QLineEdit(parent) {
    // Digits allowed, none required: an empty or partial date still leaves the editor, and the
    // grid refuses it with its reason rather than the mask swallowing the key in silence.
    setInputMask(QStringLiteral("00/00/0000;_"));
    setFrame(false);
    QAction* open =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("Calendário"));
    connect(open, &QAction::triggered, this, &GridDateEditor::showCalendar);
    connect(this, &QLineEdit::textChanged, this, &GridDateEditor::followText);
}

void GridDateEditor::followText() {
    const TypedDate typed = typedDate();
    // Partial and impossible texts emit nothing, and a repeat of shownDate_ is suppressed. An
    // emptied text is acceptable with an invalid date, so it emits once as no date.
    if (!typed.acceptable() || typed.date == shownDate_)
        return;
    shownDate_ = typed.date;
    emit dateChanged(shownDate_);
}

void GridDateEditor::setEmpty() {
    clear();
    setCursorPosition(0); // the first digit typed is the day's first
}

QDate GridDateEditor::dateOrNull() const {
    const TypedDate typed = typedDate();
    // Only Valid yields a date; Empty, Incomplete and Impossible all give a null QDate.
    return typed.kind == TypedDate::Kind::Valid ? typed.date : QDate();
}

void GridDateEditor::setDateOrNull(const QDate& date) {
    if (date.isValid())
        setText(date.toString(dateFormat));
    else
        setEmpty();
}

void GridDateEditor::showCalendar() {
    if (!calendar_) {
        // The calendar is created once with this editor as parent and is hidden, not destroyed,
        // between openings; the Popup flag makes it close on a click outside.
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate date) {
            setDateOrNull(date);
            calendar_->hide();
            setFocus();
            emit datePicked();
        });
    }
    const QDate shown = dateOrNull();
    // The calendar opens on the typed date, or on today when the text holds no valid date.
    calendar_->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    calendar_->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // The popup is kept within the screen's available area: it is clamped horizontally, and it
        // moves above the editor when it would run past the bottom.
        at.setX(std::clamp(at.x(), area.left(), area.right() - calendar_->width()));
        if (at.y() + calendar_->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - calendar_->height());
    }
    calendar_->move(at);
    calendar_->show();
    calendar_->setFocus();
}

void GridDateEditor::keyPressEvent(QKeyEvent* event) {
    // Delete with no modifier empties the whole date at once instead of removing one digit.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        setEmpty();
        emit textEdited(text()); // an edit of the user's, as typing is
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace vorna::ui
