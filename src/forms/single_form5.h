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
    virtual void FormDestroy() {}
    // Sees every character typed in the form before its controls; setting `key` to a null
    // character swallows it.
    virtual void FormKeyPress(QChar& key);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vorna::forms
