// The in-cell editor of a button-edit column: a text with a search button at its right; F3 in
// the text presses the button. The text may be read-only (only the search fills it) or be turned
// to upper case as it is typed.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vorna::ui {

class GridButtonEditEditor : public QWidget {
    Q_OBJECT
public:
    explicit GridButtonEditEditor(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* button() const { return button_; }
    QString text() const;
    void setText(const QString& text);
    void setTextReadOnly(bool readOnly);
    void setUpperCase(bool upperCase) { upperCase_ = upperCase; }

signals:
    void buttonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void turnToUpperCase(const QString& text);

    QLineEdit* edit_;
    QToolButton* button_;
    bool upperCase_ = false;
};

} // namespace vorna::ui
