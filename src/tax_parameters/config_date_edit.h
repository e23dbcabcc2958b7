// A date field of the general parameters: "dd/mm/yyyy" without time, empty for no date, painted
// in the button-face colour while disabled, and able to tell a half-typed or impossible date
// (which the field would otherwise quietly take back) from a real one.
#pragma once

#include "platform/ui/grid_editor_date.h"

namespace vorna::tax {

class ConfigDateEdit : public ui::GridDateEditor {
    Q_OBJECT
public:
    explicit ConfigDateEdit(QWidget* parent = nullptr);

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
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace vorna::tax
