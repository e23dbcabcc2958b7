// Query: reading the rows in batches.
//
// The statement stays open between batches, but never for long: an open SQLite statement holds
// the read snapshot (the write-ahead log cannot be checkpointed past it) and keeps its
// connection's own writes from committing. So the statement is let go after kIdleCursorMs
// without use and whenever its connection is about to write (Database::releaseCursors). When
// more rows are needed it runs again and steps past the rows already read; the last of them
// must come back unchanged at the same place, else the rows before have moved and the query is
// read again from the start. A query that has written rows itself is read again from the start
// as well, since a row it inserted could otherwise come back a second time.
#include "exceptions.h"
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/engine/connection.h"
#include "query_private.h"

#include <algorithm>
#include <limits>

namespace vorna::dataset {

int Query::fetchedCount() const {
    return d->rows.visibleCount();
}

bool Query::canFetchMore() const {
    return d->state != DataSetState::Inactive && d->rowsRemain;
}

void Query::fetchMore() {
    fetchRows(kBatch);
}

void Query::fetchAll() {
    fetchRows(std::numeric_limits<int>::max());
}

// Reading the rows is no change of the query as its users see it, so const readers may do it.
void Query::ensureFetched(int row) const {
    if (!canFetchMore() || row < d->rows.visibleCount())
        return;
    const std::int64_t missing = std::int64_t(row) + 1 - d->rows.visibleCount();
    const_cast<Query*>(this)->fetchRows(static_cast<int>(
        std::clamp<std::int64_t>(missing, kBatch, std::numeric_limits<int>::max())));
}

void Query::fetchRows(int limit) {
    if (!canFetchMore())
        return;
    if (!d->cursor)
        reopenCursor(); // may read the query again from the start
    if (!d->cursor)
        return;
    const int first = d->rows.visibleCount();
    readBatch(limit);
    const int last = d->rows.visibleCount() - 1;
    armIdleTimer();
    if (last >= first && !controlsDisabled())
        emit rowsFetched(first, last);
}

int Query::readBatch(int limit) {
    engine::Statement& statement = *d->cursor;
    const int columnCount = fieldCount();
    PackedRowBuilder builder;
    int added = 0;
    try {
        while (added < limit) {
            if (!statement.step()) {
                d->cursor.reset();
                d->rowsRemain = false;
                d->lastRead = PackedRow();
                break;
            }
            for (int i = 0; i < columnCount; ++i) {
                Value v = statement.column(i);
                if (d->columns[i].type == ValueType::Null && !v.isNull())
                    d->columns[i].type = v.type();
                builder.add(v);
            }
            PackedRow row = builder.finish(&d->rows.arena());
            ++added;
            ++d->rowsRead;
            if (added == limit)
                d->lastRead = row; // a copy of its own, kept to find the place again
            d->rows.appendRead(std::move(row));
        }
    } catch (...) {
        d->cursor.reset();
        d->rowsRemain = false;
        throw;
    }
    return added;
}

// Steps `statement`, a fresh run of the query's own, past the rows read so far; true when the
// last of them comes back at its place (the rows before have not moved).
bool Query::stepPastRowsRead(engine::Statement& statement) const {
    for (std::int64_t i = 0; i < d->rowsRead; ++i)
        if (!statement.step())
            return false;
    if (d->rowsRead == 0)
        return true;
    PackedRowBuilder builder;
    for (int i = 0; i < fieldCount(); ++i)
        builder.add(statement.column(i));
    return builder.finish().sameAs(d->lastRead);
}

void Query::reopenCursor() {
    const bool canReadAgain = !d->editing() && !d->rows.hasPending();
    if (d->wroteSinceReading && canReadAgain) {
        readAgainFromStart(d->rows.visibleCount());
        return;
    }
    engine::Statement statement = database()->connection().prepare(d->sql.join('\n').toStdString());
    bindParams(statement, d->params);
    const bool samePlace = stepPastRowsRead(statement);
    if (!samePlace && canReadAgain) {
        readAgainFromStart(d->rows.visibleCount());
        return;
    }
    // With changes not yet written the rows held cannot be replaced: the reading goes on after
    // as many rows as were read.
    d->cursor.emplace(std::move(statement));
}

void Query::readAgainFromStart(int keepRows) {
    const int current = d->current;
    readRows(database()->connection());
    const int missing = keepRows - d->rows.visibleCount();
    if (missing > 0 && d->cursor)
        readBatch(missing);
    const int count = d->rows.visibleCount();
    d->current = count > 0 ? std::clamp(current, 0, count - 1) : -1;
    d->bof = d->eof = d->current < 0;
    emitRowsReset();
}

void Query::releaseCursor() {
    if (d->idleTimer)
        d->idleTimer->stop();
    d->cursor.reset();
}

void Query::armIdleTimer() {
    if (!d->cursor) {
        if (d->idleTimer)
            d->idleTimer->stop();
        return;
    }
    if (!d->idleTimer) {
        d->idleTimer = new QTimer(this);
        d->idleTimer->setSingleShot(true);
        d->idleTimer->setInterval(kIdleCursorMs);
        connect(d->idleTimer, &QTimer::timeout, this, &Query::releaseCursor);
    }
    d->idleTimer->start();
}

} // namespace vorna::dataset
