// The filter dialog: the toolbar strip with "&OK" (accept) and "&Cancela" (cancel), and Enter
// moving through the fields.
#pragma once

#include <QChar>
#include <QDialog>

class QFrame;
class QToolButton;
class QVBoxLayout;

namespace vorna::forms {

class TFilter5 : public QDialog {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Bevel_Panel;
    QFrame* Panel_TopToolBar;
    QWidget* ToolBar1;
    QToolButton* SpeedButton2; // "&OK"
    QToolButton* SpeedButton1; // "&Cancela"

    QWidget* clientArea() const { return clientArea_; }
    QVBoxLayout* clientLayout() const { return clientLayout_; }

    virtual void SpeedButton2Click();
    virtual void SpeedButton1Click();
    virtual void FormKeyPress(QChar& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* clientArea_;
    QVBoxLayout* clientLayout_;
};

} // namespace vorna::forms
