// The root of the module's screens: a white toolbar strip at the top with flat buttons.
// Handlers carry the names the screens bind; a descendant that needs more in one of them
// overrides it and calls the base first.
#pragma once

#include "forms/toolbar_strip.h"

#include <QDialog>

#include <utility>

class QFrame;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace vorna::forms {

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar;     // 37 pixels, white
    QFrame* Panel_TopToolBar;  // 5-pixel margin above the buttons
    QWidget* ToolBar1;         // 30 pixels, buttons left to right
    QFrame* Panel_Separator_1; // 1 pixel, inside ToolBar1
    QFrame* Bevel_Panel;       // the strip's lower edge

    // Where descendants put their own controls, under the toolbar strip.
    QWidget* clientArea() const { return clientArea_; }
    QVBoxLayout* clientLayout() const { return clientLayout_; }

    // Adds a flat speed button (bold navy caption under its picture) to ToolBar1.
    QToolButton* addToolButton(const QString& objectName, const QString& caption,
                               const QString& hint, int width = 65, int height = 26);
    // Adds an 8-pixel divider to ToolBar1.
    QWidget* addDivider(const QString& objectName, int width = 8);

    // Creation step, run once the object is fully built (see createForm).
    virtual void FormCreate() {}

protected:
    void showEvent(QShowEvent* event) override; // centred on the screen

private:
    ToolbarStrip strip_;
    QWidget* clientArea_;
    QVBoxLayout* clientLayout_;
};

// Builds a form and runs its creation step with the most derived class's FormCreate. An
// error of the creation step destroys the half-made form and goes on to the caller.
template <class Form, class... Args> Form* createForm(Args&&... args) {
    auto* form = new Form(std::forward<Args>(args)...);
    try {
        form->FormCreate();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

} // namespace vorna::forms
