// Query: one pass over every row it lists without keeping the rows not read yet.
//
// The rows read so far are visited from memory. The rest come from a run of the statement of
// its own, stepped past those rows, under the rule by which reading on continues (see
// query_fetch.cpp): the last row read must come back at its place, else the rows before have
// moved and the pass cannot list the rows as the query would.
#include "exceptions.h"
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/engine/connection.h"
#include "query_private.h"

namespace vorna::dataset {

bool Query::passRows(const std::vector<int>& columns, const RowVisitor& visit) {
    checkActive();
    for (int column : columns)
        if (column < 0 || column >= fieldCount())
            throw DataSetError("Field index out of range: " + std::to_string(column));
    if (d->editing() || d->rows.hasPending() || d->wroteSinceReading)
        return false;
    std::optional<engine::Statement> rest;
    if (d->rowsRemain) {
        // The query's own statement is let go: one statement streams on a connection at a time,
        // and reading on later runs it again from its place.
        releaseCursor();
        engine::Statement statement =
            database()->connection().prepare(d->sql.join('\n').toStdString());
        bindParams(statement, d->params);
        if (!stepPastRowsRead(statement))
            return false;
        rest.emplace(std::move(statement));
    }
    std::vector<Value> values(columns.size());
    const int held = d->rows.visibleCount();
    // `visit` may let events run (a progress window): the bounds are checked on every row.
    for (int row = 0; row < held && row < d->rows.visibleCount(); ++row) {
        const PackedRow& stored = d->rows.visible(row).values;
        for (size_t i = 0; i < columns.size(); ++i)
            values[i] =
                stored.isNull(columns[i]) ? d->typedNull(columns[i]) : stored.value(columns[i]);
        if (!visit(values))
            return true;
        checkActive();
    }
    if (!rest)
        return true;
    while (rest->step()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            Value value = rest->column(columns[i]);
            values[i] = value.isNull() ? d->typedNull(columns[i]) : std::move(value);
        }
        if (!visit(values))
            break;
        checkActive();
    }
    return true;
}

} // namespace vorna::dataset
