// What a Query holds, shared by the files that implement it (navigation and states, fields,
// cached updates).
#pragma once

#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/dataset/update_sql.h"
#include "row_store.h"

#include <QHash>
#include <QPointer>

#include <utility>
#include <vector>

namespace vorna::dataset {

struct ColumnInfo {
    QString name; // as the database spells it
    ValueType type = ValueType::Null; // Null until a value tells
};

struct Query::Private {
    QString alias;
    QStringList sql;
    std::vector<std::pair<QString, Value>> params; // names in upper case
    QPointer<Database> registeredWith;

    DataSetState state = DataSetState::Inactive;
    std::vector<ColumnInfo> columns;
    QHash<QString, int> columnByName;       // upper-case name -> index
    QHash<QString, QString> displayFormats; // upper-case name -> format, kept across openings
    RowStore rows;
    std::uint64_t firstIdOfReading = 0; // ids below it belong to an earlier reading
    int current = -1;
    bool bof = true;
    bool eof = true;
    std::vector<Value> buffer; // the row being inserted or edited
    bool modified = false;

    bool cachedUpdates = false;
    QPointer<UpdateSql> updateObject;
    int disableCount = 0;
    std::int64_t rowsAffected = 0;

    bool editing() const { return state == DataSetState::Insert || state == DataSetState::Edit; }
    int indexOf(const QString& name) const {
        return columnByName.value(name.toUpper(), -1);
    }
    // A cell as the query shows it: the edit buffer for the row being edited; NULLs typed.
    Value cell(int row, int column) const;
    Value typedNull(int column) const { return Value::null(columns[column].type); }
};

} // namespace vorna::dataset
