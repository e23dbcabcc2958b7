// The module's error dialog and its one exception handler: shows the database's translation of
// an error and keeps the raw message for support; errors of on-line accounting ("CTB_ONLINE")
// go to the accounting inconsistency report instead.
#pragma once

#include <QDialog>
#include <QString>

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace vorna::errors {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QLabel* Image1;
    QToolButton* SpeedButton1; // "&OK"
    QLabel* Image2;
    QPlainTextEdit* Memo1; // the translated message
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1; // "Copiar informações técnicas"
    QAction* Fechar1;                 // "Fechar", shortcut Enter
    QString sMensagemTecnica;         // raw message of the last error handled here

    // The exception handler. Errors of the translation query or of the inconsistency flow
    // leave it (the caller's error handling takes them).
    void Translate(QObject* sender, const std::exception& error);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The memo's text as lines each ended by CR LF (the last included).
    QString memoText() const;

protected:
    // Enter closes the dialog also when the window system has not made it the active window
    // (the shortcut of Fechar1 needs that); the read-only memo leaves the key to the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override; // centred on the screen

private:
    bool initialEmptyLine_ = true; // the memo starts with one empty line
};

// The module-global reference: set at load, cleared by LibExit before the dialog is destroyed.
TF_Erro* F_Erro();
void setF_Erro(TF_Erro* dialog);

} // namespace vorna::errors
