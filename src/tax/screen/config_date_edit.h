// A date field of the general parameters: "dd/mm/yyyy" without time, empty for no date, painted
// in the button-face colour while disabled, and able to tell a half-typed date (which the field
// would otherwise quietly take back or complete) from a real one.
#pragma once

#include <QDateEdit>

namespace vorna::tax {

class ConfigDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit ConfigDateEdit(QWidget* parent = nullptr);

    bool isEmpty() const;
    void setDateOrNull(const QDate& date); // an invalid date empties the field
    // False while the text is not empty and not a whole valid date.
    bool holdsValidText() const;
    // The date the text names, or an invalid date when empty or not a date.
    QDate typedDate() const;

signals:
    // The user changed the text (not a value set by the program).
    void edited();
    // The field is being left with a text that is not a date.
    void invalidTextLeft();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Digits typed since the field was empty; -1 when it was not. A date started in an empty
    // field is whole only after its eight digits, never completed from today's date.
    int digitsSinceEmpty_ = -1;
};

} // namespace vorna::tax
