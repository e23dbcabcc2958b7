// The in-cell editor of a date column: a date without time, "dd/mm/yyyy", with a calendar;
// an empty date stands for NULL (Delete empties it).
#pragma once

#include <QDateEdit>

namespace vorna::ui {

class GridDateEditor : public QDateEdit {
    Q_OBJECT
public:
    explicit GridDateEditor(QWidget* parent = nullptr);

    bool isEmpty() const { return date() == minimumDate(); }
    void setEmpty() { setDate(minimumDate()); }
    QDate dateOrNull() const { return isEmpty() ? QDate() : date(); }
    void setDateOrNull(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vorna::ui
