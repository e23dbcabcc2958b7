// How one column of a QueryTableModel shows a field of its query: which field, its title, how
// its text is aligned and written, and whether it is edited or shown as a check box. Each grid
// keeps its own list of these; the model only reads them.
#pragma once

#include "platform/engine/value.h"

#include <QString>
#include <Qt>

#include <functional>
#include <memory>

namespace vorna::ui {

class GridLookupSource;

struct QueryModelColumn {
    QString fieldName; // field of the query; empty: bound to no field (empty cells)
    QString caption;
    // No title of its own: the column is titled with its field's name as the query spells it.
    bool captionFromField = false;
    Qt::Alignment alignment;        // of the cells' text; none: the view's default
    Qt::Alignment captionAlignment; // of the title; none: the header's default
    int width = 0;                  // nominal width in pixels for the view; 0: the view's default

    // The cell's text for the field's value; none: the field's display text (its display
    // format), or the lookup's text.
    std::function<QString(const engine::Value&)> format;
    // Shows a lookup's display text for the field's key (shared with the column's editor).
    std::shared_ptr<GridLookupSource> lookup;
    bool upperCase = false; // displayed text in upper case

    bool editable = false;
    // A check box, ticked while the cell's text reads checkedValue; a toggle writes the other
    // value (through the query, which converts it to the field's type).
    bool checkBox = false;
    QString checkedValue = QStringLiteral("1");
    QString uncheckedValue = QStringLiteral("0");
};

} // namespace vorna::ui
