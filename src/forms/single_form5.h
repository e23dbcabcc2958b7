// A single screen: exit button B_Sair pressed by Escape, and the Enter key moving through the
// fields as Tab does (except in grids and memos).
#pragma once

#include "forms/global_form5.h"

#include <QChar>

class QAction;
class QMenu;

namespace vorna::forms {

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair; // "&Sair", first button of ToolBar1
    QMenu* PopupMenu3;   // the form's pop-up menu
    QAction* Sair1;      // "&Sair", shortcut Escape: presses B_Sair

    virtual void B_SairClick();
    virtual void Sair1Click();
    void FormCreate() override; // lets pending window messages run first
    virtual void FormShow() {}
    // Runs before destruction begins, so that a descendant's override runs with the whole form:
    // on deleteLater (and the module's release deletes its forms that way) or destroyForm.
    virtual void FormDestroy() {}
    // Sees every character typed in the form before its controls; setting `key` to a null
    // character swallows it.
    virtual void FormKeyPress(QChar& key);

    // FormDestroy once, whoever asks first.
    void runFormDestroy();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool formDestroyed_ = false;
};

// Destroys a form the way its creation step was run: FormDestroy first, with the whole form.
inline void destroyForm(TF_Single_Form5* form) {
    if (!form)
        return;
    form->runFormDestroy();
    delete form;
}

} // namespace vorna::forms
