/*
 * Builds the root dialog every screen derives from: a fixed-size dialog window with white window
 * text, the shared toolbar strip on top, and an empty client area filling the rest. The strip is
 * kept in strip_ so that addToolButton and addDivider can insert into its button row after
 * construction. Each places its widget just before the row's trailing stretch, so widgets appear
 * left to right in call order. The dialog is centred on the screen whenever the program shows it.
 */
#include "forms/global_form5.h"

#include "platform/ui/window_placement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::forms {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    applyFormFont(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    resize(398, 210);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip_ = buildToolbarStrip(this, layout);
    Panel_ToolBar = strip_.Panel_ToolBar;
    Panel_TopToolBar = strip_.Panel_TopToolBar;
    ToolBar1 = strip_.ToolBar1;
    Bevel_Panel = strip_.Bevel_Panel;

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(1);
    // The separator goes at index 0, ahead of the stretch and of everything added later, so it
    // stays first.
    strip_.buttons->insertWidget(0, Panel_Separator_1);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("clientArea"));
    clientLayout_ = new QVBoxLayout(clientArea_);
    // Zero margins put descendants' controls flush under the strip's bottom line.
    clientLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clientArea_, 1);
}

void TF_Global_Form5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show started by the program recentres, so a dialog the user moved is not
    // moved back on restore.
    if (!event->spontaneous())
        ui::centreOnScreen(this);
}

QToolButton* TF_Global_Form5::addToolButton(const QString& objectName, const QString& caption,
                                            const QString& hint, int width, int height) {
    return addSpeedButton(strip_, objectName, caption, hint, width, height);
}

QWidget* TF_Global_Form5::addDivider(const QString& objectName, int width) {
    auto* divider = new QWidget(ToolBar1);
    divider->setObjectName(objectName);
    divider->setFixedWidth(width);
    // count() - 1 is the stretch's index, and inserting there keeps the stretch last. With the
    // separator and B_Sair already placed, count is 3 and the divider goes to index 2.
    strip_.buttons->insertWidget(strip_.buttons->count() - 1, divider);
    return divider;
}

} // namespace vorna::forms
