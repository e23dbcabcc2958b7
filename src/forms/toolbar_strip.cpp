/*
 * Builds the white toolbar strip at the top of the base forms and the filter dialog, and the flat
 * speed buttons placed on it. buildToolbarStrip stacks a 5-pixel margin panel, the 29-pixel
 * ToolBar1 and a 3-pixel sunken line inside the fixed 37-pixel Panel_ToolBar (5 + 29 + 3 = 37). It
 * returns these pieces together with the button row's layout. addSpeedButton styles a button and
 * inserts it before the row's closing stretch, so buttons line up from the left in call order.
 * applyFormFont gives a form the common font.
 */
#include "forms/toolbar_strip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorna::forms {

namespace {

QFrame* whitePanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    // Without auto-fill the white Window colour set below would not be painted, and the panel
    // would show its parent's background.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

} // namespace

ToolbarStrip buildToolbarStrip(QWidget* form, QVBoxLayout* formLayout) {
    // Value-initialised, so every pointer is null until it is set below.
    ToolbarStrip strip{};
    strip.Panel_ToolBar = whitePanel(form, QStringLiteral("Panel_ToolBar"));
    strip.Panel_ToolBar->setFixedHeight(37);
    auto* column = new QVBoxLayout(strip.Panel_ToolBar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    strip.Panel_TopToolBar = whitePanel(strip.Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    strip.Panel_TopToolBar->setFixedHeight(5);
    column->addWidget(strip.Panel_TopToolBar);

    strip.ToolBar1 = whitePanel(strip.Panel_ToolBar, QStringLiteral("ToolBar1"));
    strip.ToolBar1->setFixedHeight(29);
    strip.buttons = new QHBoxLayout(strip.ToolBar1);
    strip.buttons->setContentsMargins(0, 0, 0, 0);
    strip.buttons->setSpacing(0);
    // At this point the stretch is the row's only item. Every later insert goes before it, which
    // keeps the buttons packed to the left.
    strip.buttons->addStretch(1);
    column->addWidget(strip.ToolBar1);

    strip.Bevel_Panel = new QFrame(strip.Panel_ToolBar);
    strip.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    strip.Bevel_Panel->setFrameShape(QFrame::HLine);
    strip.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    strip.Bevel_Panel->setFixedHeight(3);
    column->addWidget(strip.Bevel_Panel);

    formLayout->addWidget(strip.Panel_ToolBar);
    return strip;
}

QToolButton* addSpeedButton(ToolbarStrip& strip, const QString& objectName, const QString& caption,
                            const QString& hint, int width, int height) {
    auto* button = new QToolButton(strip.ToolBar1);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    // Auto-raise gives the flat look: the button's frame appears only under the mouse.
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(width, height);
    button->setCursor(Qt::PointingHandCursor);
    // A speed button is clicked, never tabbed to: Enter and Tab go from field to field.
    button->setFocusPolicy(Qt::NoFocus);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
    // count() - 1 is the stretch's index as long as nothing is ever added after it, so the button
    // lands just left of the stretch.
    strip.buttons->insertWidget(strip.buttons->count() - 1, button);
    return button;
}

void applyFormFont(QWidget* form) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    form->setFont(font);
}

} // namespace vorna::forms
