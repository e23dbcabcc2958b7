// The screen's centred message panel ("Aguarde..."), shown during long loops.
#pragma once

#include <QFrame>

class QLabel;

namespace vorna::tax {

class WaitPanel : public QFrame {
    Q_OBJECT
public:
    explicit WaitPanel(QWidget* form);

    // Shows the panel centred in the form (if hidden) and sets `text`; lets pending window
    // messages run so that the text is painted.
    void showMessage(const QString& text);
    void hideMessage();
    QString text() const;

private:
    QLabel* label_;
};

// Hides the panel when the scope ends, however it ends.
class WaitPanelGuard {
public:
    explicit WaitPanelGuard(WaitPanel& panel) : panel_(panel) {}
    ~WaitPanelGuard() { panel_.hideMessage(); }
    WaitPanelGuard(const WaitPanelGuard&) = delete;
    WaitPanelGuard& operator=(const WaitPanelGuard&) = delete;

private:
    WaitPanel& panel_;
};

} // namespace vorna::tax
