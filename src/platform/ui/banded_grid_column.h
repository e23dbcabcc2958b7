// A column of the banded data grid: which field of the row it shows, under which band, with
// which editor, and the events its editor raises. The grid owns its columns; a column carries its
// component name (e.g. "View_IBSALIQUOTA_UF") as objectName.
#pragma once

#include "platform/engine/value.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vorna::dataset {
class Query;
}

namespace vorna::ui {

using GridValue = engine::Value;

enum class GridEditorKind {
    None,        // shown only
    Text,        // plain text
    CheckBox,    // ticked when the value reads as checkedValue; a toggle is written at once
    LookupCombo, // drop-down list over a query
    ButtonEdit,  // text with a search button, which F3 presses too
    Date,        // date without time, "dd/mm/yyyy"
};

// Colours of one data cell, filled by the grid's cell-style callback. Invalid colours keep the
// view's style.
struct CellStyle {
    QColor textColor;
    QColor background;
    bool bold = false;
};

// One column of a lookup combo's drop-down list.
struct LookupListColumn {
    QString caption;
    QString fieldName;
    int width = 0;    // pixels; 0 sizes the column to its content
    int minWidth = 0; // pixels
};

struct LookupSettings {
    dataset::Query* query = nullptr; // the list's rows; its current row follows the entry held
    QString keyField;                // value written into the grid's field
    QString displayField;            // shown in the cell for the key; empty shows the key itself
    QList<LookupListColumn> listColumns;
    QString sortField;               // list sorted ascending on this field; empty keeps query order
    bool dropDownOnKeyPress = false; // a key press opens the list (otherwise it picks an entry)
};

struct GridColumnSpec {
    QString name;      // component name, the column's objectName
    QString fieldName; // field of the row the column is bound to
    QString caption;
    int band = -1; // index returned by BandedGrid::addBand; -1 puts it under no band
    int width = 0; // pixels; 0 keeps the grid's default
    // The longest texts the column can show (a digit stands for any digit): the column is never
    // narrower than these at the grid's font, so a date or code is not cut.
    QStringList longestTexts;
    GridEditorKind editor = GridEditorKind::None;
    bool editable = false;
    bool visible = true;
    QColor headerColor;        // invalid: the band's header colour
    bool upperCase = false;    // typed text is turned to upper case (text, button edit, lookup)
    bool textReadOnly = false; // button edit whose text cannot be typed, only searched
    QString checkedValue = QStringLiteral("1");
    QString uncheckedValue = QStringLiteral("0");
    LookupSettings lookup;
};

class GridColumn : public QObject {
    Q_OBJECT
public:
    GridColumn(const GridColumnSpec& definition, int index, QObject* parent);

    const GridColumnSpec& definition() const { return spec_; }
    int index() const { return index_; } // position among the grid's columns
    QString fieldName() const { return spec_.fieldName; }
    QString caption() const { return spec_.caption; }
    GridEditorKind editorKind() const { return spec_.editor; }
    bool isEditable() const { return spec_.editable; }
    bool isVisible() const { return spec_.visible; }

    // Events of the column's editor. Each runs inside the module application's guard; a handler
    // that throws dataset::Abort ends the user's action silently.

    // The search button was pressed, or F3 in the cell (button edit). The handler writes the
    // row itself; the editor then shows the row's new value.
    std::function<void(int row)> onButtonClick;
    // A typed or chosen value is being accepted, before it is written to the row's field. The
    // handler may replace `value` (which is then written) or throw dataset::Abort to refuse it,
    // in which case nothing is written.
    std::function<void(int row, GridValue& value)> onValidate;
    // The accepted value has been written to the row's field. A handler that moves the focused
    // cell keeps it there: the key that ended the editing moves no further.
    std::function<void(int row, const GridValue& value)> onAccepted;
    // The lookup list is about to open.
    std::function<void()> onInitPopup;
    // The lookup list has closed; `key` is the key of the entry the editor holds now (NULL when
    // none). Runs before the value is accepted.
    std::function<void(int row, const GridValue& key)> onCloseUp;
    // The check box of a row was toggled; the new value ("1"/"0") is already in the row, which
    // is in edit (or insert) state. A typical handler posts the row.
    std::function<void(int row, const GridValue& newValue)> onCheckToggled;

private:
    friend class BandedGrid;
    GridColumnSpec spec_;
    int index_;
};

} // namespace vorna::ui
