// The fields of a query's current row that differ from their values as read: what the user
// typed, put back on the row after it has been read again.
#pragma once

#include "platform/dataset/query.h"

#include <utility>
#include <vector>

namespace vorna::dataset {

using ChangedFields = std::vector<std::pair<int, engine::Value>>; // field index, value

inline ChangedFields changedFields(Query& query) {
    ChangedFields changed;
    for (int column = 0; column < query.fieldCount(); ++column) {
        const Field f = query.field(column);
        if (!(f.value() == f.oldValue())) // NULLs carry their column's type on both sides
            changed.emplace_back(column, f.value());
    }
    return changed;
}

} // namespace vorna::dataset
