// What the base forms need to see keys before their controls do (the form's key preview) and
// to tell which kind of control is active when Enter is typed.
#pragma once

class QEvent;
class QObject;
class QWidget;

namespace vorna::forms {

class TDBGrid;

enum class ActiveControlKind {
    None,     // no control has the focus
    DataGrid, // a plain data grid (TDBGrid) or an editor inside one
    GridSite, // the cell area of our banded data grid (any other item view) or an editor in it
    Memo,     // a multi-line text editor
    Other
};

// The control of `form` that has the focus, or nullptr.
QWidget* activeControl(QWidget* form);
ActiveControlKind classifyControl(QWidget* control);
TDBGrid* dataGridOf(QWidget* control);
// Selects the next column of the grid, from the last back to the first.
void stepSelectedColumn(TDBGrid* grid);

// True when `event` is the first delivery of a key press to a control of `form` (the
// application's event filter sees a key once per widget it propagates to).
bool isKeyPressForForm(QWidget* form, QObject* watched, QEvent* event);

} // namespace vorna::forms
