// Writes one cached change with the matching statement of an UpdateSql: parameters named like
// a column take the row's current value, "old_" parameters the value as read (NULL for a new
// row). Names are matched without regard to case.
#pragma once

#include "platform/dataset/query.h"

#include <functional>

namespace vorna::engine {
class Connection;
}

namespace vorna::dataset {

class PackedRow;
class UpdateSql;

struct ChangeToWrite {
    UpdateStatus kind;         // Inserted, Modified or Deleted
    const PackedRow* current;  // values now
    const PackedRow* original; // values as read; nullptr for a new row
};

// `columnIndex` finds a column by its upper-case name (-1 when absent); `typedNull` gives the
// NULL of a column's type. Raises the engine's error, or DataSetError when the statement is
// missing, names an unknown column, and RowNotFound when a modify/delete finds no row to change.
void writeChange(engine::Connection& connection, const UpdateSql& update,
                 const ChangeToWrite& change, const std::function<int(const QString&)>& columnIndex,
                 const std::function<Value(int)>& typedNull);

} // namespace vorna::dataset
