// The columns of the inconsistency screen's grid: six fields of Q_Inconsistencia with their
// headings and widths, read-only, written as the printed report writes them.
#pragma once

#include "platform/ui/query_model_column.h"

#include <QVector>

namespace vorna::errors {

QVector<ui::QueryModelColumn> inconsistencyColumns();

} // namespace vorna::errors
