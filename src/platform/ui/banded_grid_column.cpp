/*
 * Builds a grid column from its spec and its position, giving the object the spec's name.
 */
#include "platform/ui/banded_grid_column.h"

namespace vorna::ui {

GridColumn::GridColumn(const GridColumnSpec& definition, int index, QObject* parent)
    : QObject(parent), spec_(definition), index_(index) {
    setObjectName(definition.name);
}

} // namespace vorna::ui
