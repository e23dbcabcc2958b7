#include "platform/ui/banded_grid_column.h"

namespace vorna::ui {

GridColumn::GridColumn(const GridColumnSpec& spec, int index, QObject* parent)
    : QObject(parent), spec_(spec), index_(index) {
    setObjectName(spec.name);
}

} // namespace vorna::ui
