/*
 * Writes one cached change. It picks the insert, delete or modify statement list by the change's
 * status, prepares it on the connection and binds each parameter the statement names to a cell of
 * the row as it is now or as it was read. It then runs the statement and turns a run that changed
 * no row into RowNotFound, unless the change is an insert.
 */
#include "update_writer.h"

#include "exceptions.h"
#include "packed_row.h"
#include "platform/dataset/update_sql.h"
#include "platform/engine/connection.h"

namespace vorna::dataset {

namespace {
const QStringList& statementFor(const UpdateSql& update, UpdateStatus kind) {
    switch (kind) {
    case UpdateStatus::Inserted:
        return update.insertSql;
    case UpdateStatus::Deleted:
        return update.deleteSql;
    // Any status other than Inserted or Deleted takes the modify statement, Unmodified included.
    default:
        return update.modifySql;
    }
}

const char* kindName(UpdateStatus kind) {
    switch (kind) {
    case UpdateStatus::Inserted:
        return "insert";
    case UpdateStatus::Deleted:
        return "delete";
    default:
        return "modify";
    }
}

Value cellOrNull(const PackedRow* row, int column, const std::function<Value(int)>& typedNull) {
    // A missing row (the original of a new row) and a NULL cell both give the column's typed NULL.
    if (!row || row->isNull(column))
        return typedNull(column);
    return row->value(column);
}
} // namespace

void writeChange(engine::Connection& connection, const UpdateSql& update,
                 const ChangeToWrite& change, const std::function<int(const QString&)>& columnIndex,
                 const std::function<Value(int)>& typedNull) {
    const QString text = statementFor(update, change.kind).join('\n');
    if (text.trimmed().isEmpty())
        throw DataSetError(std::string("No SQL statement available for ") + kindName(change.kind));

    engine::Statement statement = connection.prepare(text.toStdString());
    for (const std::string& rawName : statement.parameterNames()) {
        const QString name = QString::fromStdString(rawName).toUpper();
        Value value;
        int column = -1;
        // The OLD_ reading applies only when the rest of the name is a column; OLD_PRICE with a
        // PRICE column binds the value as read, otherwise the whole name is looked up as a column.
        if (name.startsWith(QLatin1String("OLD_")) && (column = columnIndex(name.mid(4))) >= 0) {
            value = cellOrNull(change.original, column, typedNull);
        } else if ((column = columnIndex(name)) >= 0) {
            value = cellOrNull(change.current, column, typedNull);
        } else {
            throw DataSetError("Field '" + rawName + "' not found for parameter of the " +
                               kindName(change.kind) + " statement");
        }
        // The statement is bound under the name as it spells it; only the column lookup uses upper
        // case.
        statement.bind(rawName, value);
    }
    const std::int64_t changed = statement.run();
    // A modify or delete that finds no row means the row changed under us: never report that
    // as written.
    if (changed == 0 && change.kind != UpdateStatus::Inserted)
        throw RowNotFound(0, change.kind == UpdateStatus::Deleted);
}

} // namespace vorna::dataset
