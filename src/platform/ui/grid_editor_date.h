// The in-cell editor of a date column: a date without time typed as "dd/mm/aaaa" into a fixed
// mask, with a calendar behind its button. The cell holds exactly the digits typed: nothing is
// filled in for the user. An empty date stands for NULL (Delete empties it); a date typed only
// in part, or one that does not exist, is no value at all and is refused where it is written.
#pragma once

#include <QDate>
#include <QLineEdit>
#include <QString>

class QCalendarWidget;

namespace vorna::ui {

// What a text in the editor's mask stands for.
struct TypedDate {
    enum class Kind { Empty, Valid, Incomplete, Impossible };
    Kind kind = Kind::Empty;
    QDate date; // when Valid

    bool acceptable() const { return kind == Kind::Empty || kind == Kind::Valid; }
    // The Portuguese message that refuses the text (empty when acceptable).
    QString problem(const QString& shownText) const;
};

// Reads "dd/mm/aaaa" as typed into the mask (blanks, spaces or '_' where nothing was typed).
TypedDate parseTypedDate(const QString& text);

class GridDateEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit GridDateEditor(QWidget* parent = nullptr);

    TypedDate typedDate() const { return parseTypedDate(displayText()); }
    bool isEmpty() const { return typedDate().kind == TypedDate::Kind::Empty; }
    void setEmpty();
    QDate dateOrNull() const; // the typed date; invalid when empty or not acceptable
    void setDateOrNull(const QDate& date);

    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; } // nullptr until first shown

signals:
    void datePicked(); // a date was chosen in the calendar
    // The text names another date, or none (empty); digits on the way to a date are no change.
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followText();

    QCalendarWidget* calendar_ = nullptr;
    QDate shownDate_; // the date the text named when it last named one (invalid: none)
};

} // namespace vorna::ui
