// The white toolbar strip shared by the base forms and the filter dialog, and the flat speed
// buttons that sit on it.
#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace vorna::forms {

struct ToolbarStrip {
    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QWidget* ToolBar1;
    QFrame* Bevel_Panel;
    QHBoxLayout* buttons; // ends with a stretch; insert before it
};

// Builds the strip at the top of `form`'s layout `formLayout` (37 pixels: a 5-pixel margin,
// the 30-pixel ToolBar1, the bottom line).
ToolbarStrip buildToolbarStrip(QWidget* form, QVBoxLayout* formLayout);

// A flat button with a bold navy caption under its picture and a shown hint.
QToolButton* addSpeedButton(ToolbarStrip& strip, const QString& objectName, const QString& caption,
                            const QString& hint, int width, int height);

// Fonts of the form resources ("MS Sans Serif", 8 points; Qt substitutes a sans-serif face).
void applyFormFont(QWidget* form);

} // namespace vorna::forms
