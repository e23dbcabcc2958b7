// Query: the insert and edit states, post, cancel, delete, and the cached updates.
#include "exceptions.h"
#include "platform/dataset/database.h"
#include "platform/dataset/query.h"
#include "platform/dataset/update_sql.h"
#include "platform/engine/connection.h"
#include "query_private.h"
#include "update_writer.h"

namespace vorna::dataset {

void Query::startInsert(bool atEnd) {
    checkBrowseMode(); // may post, and a post handler may read the query again
    if (atEnd)
        fetchAll(); // the end of the table, not of the rows read so far
    int row = atEnd ? d->rows.visibleCount() : std::max(d->current, 0);
    d->buffer.clear();
    for (int i = 0; i < fieldCount(); ++i)
        d->buffer.push_back(d->typedNull(i));
    row = std::clamp(row, 0, d->rows.visibleCount());
    d->rows.insertVisible(row, PackedRow::pack(d->buffer));
    d->current = row;
    d->bof = d->eof = false;
    d->modified = false;
    d->state = DataSetState::Insert;
    emitRowsReset();
    emit stateChanged();
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Query::insert() {
    checkActive();
    startInsert(false);
}

void Query::append() {
    checkActive();
    startInsert(true);
}

void Query::edit() {
    checkActive();
    if (d->editing())
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    d->rows.visible(d->current).values.unpackInto(d->buffer);
    for (int i = 0; i < fieldCount(); ++i)
        if (d->buffer[i].isNull())
            d->buffer[i] = d->typedNull(i);
    d->modified = false;
    d->state = DataSetState::Edit;
    emit stateChanged();
    if (afterEdit)
        afterEdit(*this);
}

ChangeToWrite Query::changeOf(const StoredRow& row, UpdateStatus kind) const {
    const bool hasOriginal = kind != UpdateStatus::Inserted;
    return ChangeToWrite{kind, &row.values,
                         hasOriginal ? (row.original.empty() ? &row.values : &row.original)
                                     : nullptr};
}

void Query::writeOne(const ChangeToWrite& change) {
    if (!d->updateObject)
        return; // a query without update statements keeps its changes in memory only
    Database* db = database();
    db->releaseCursors();
    d->wroteSinceReading = true;
    writeChange(
        db->connection(), *d->updateObject, change,
        [this](const QString& name) { return d->indexOf(name); },
        [this](int column) { return d->typedNull(column); });
}

void Query::post() {
    checkActive();
    if (!d->editing())
        return;
    if (beforePost)
        beforePost(*this); // may abort: the row stays in insert or edit
    const bool inserting = d->state == DataSetState::Insert;
    const int row = d->current;
    StoredRow& stored = d->rows.visible(row);
    PackedRow values;
    try {
        for (const Value& v : d->buffer)
            d->packer.add(v);
        values = d->packer.finish();
    } catch (...) {
        d->packer = PackedRowBuilder(); // nothing half-packed is left for the next post
        throw;
    }
    if (d->cachedUpdates) {
        if (inserting) {
            stored.values = std::move(values);
            d->rows.markInserted(row);
        } else {
            d->rows.markModified(row, std::move(values));
        }
    } else {
        // Written at once; a failure leaves the row in insert or edit with its values.
        StoredRow candidate;
        candidate.values = std::move(values);
        candidate.original = stored.values;
        writeOne(changeOf(candidate, inserting ? UpdateStatus::Inserted : UpdateStatus::Modified));
        stored.values = std::move(candidate.values);
    }
    d->buffer.clear();
    d->modified = false;
    d->state = DataSetState::Browse;
    emitRowChanged(row);
    emit stateChanged();
    if (afterPost)
        afterPost(*this);
}

void Query::cancel() {
    checkActive();
    if (d->state == DataSetState::Insert) {
        d->rows.eraseVisible(d->current);
        d->current = std::min(d->current, d->rows.visibleCount() - 1);
        d->buffer.clear();
        d->modified = false;
        d->state = DataSetState::Browse;
        emitRowsReset();
        emit stateChanged();
        if (afterCancel)
            afterCancel(*this);
        if (afterScroll)
            afterScroll(*this);
    } else if (d->state == DataSetState::Edit) {
        d->buffer.clear();
        d->modified = false;
        d->state = DataSetState::Browse;
        emitRowChanged(d->current);
        emit stateChanged();
        if (afterCancel)
            afterCancel(*this);
    }
}

void Query::deleteRecord() {
    checkActive();
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw DataSetError("Cannot perform this operation on an empty dataset");
    if (beforeDelete)
        beforeDelete(*this);
    const int row = d->current;
    if (d->cachedUpdates) {
        d->rows.markDeleted(row);
    } else {
        writeOne(changeOf(d->rows.visible(row), UpdateStatus::Deleted));
        d->rows.eraseVisible(row);
    }
    const bool wasEditing = d->editing();
    d->buffer.clear();
    d->modified = false;
    d->state = DataSetState::Browse;
    d->current = std::min(row, d->rows.visibleCount() - 1);
    d->bof = d->eof = d->current < 0;
    emitRowsReset();
    if (wasEditing)
        emit stateChanged();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

// ---- cached updates

void Query::setCachedUpdates(bool on) {
    if (on == d->cachedUpdates)
        return;
    if (!on && d->rows.hasPending())
        throw DataSetError("Cannot turn cached updates off with changes pending");
    d->cachedUpdates = on;
}

bool Query::cachedUpdates() const {
    return d->cachedUpdates;
}

void Query::setUpdateObject(UpdateSql* update) {
    d->updateObject = update;
}

bool Query::updatesPending() const {
    return d->rows.hasPending(); // a row still being edited is not in the cache yet
}

UpdateStatus Query::updateStatus() const {
    if (d->current < 0)
        return UpdateStatus::Unmodified;
    if (d->state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    return d->rows.visible(d->current).status;
}

void Query::applyUpdates() {
    checkActive();
    if (d->editing())
        post();
    const std::vector<const StoredRow*> pending = d->rows.pendingInOrder();
    if (pending.empty())
        return;
    if (!d->updateObject)
        throw DataSetError("No update object to apply the cached updates");
    // Nothing in the cache changes here: when a statement fails the caller rolls its
    // transaction back and finds every change still pending, as before.
    for (const StoredRow* row : pending) {
        try {
            writeOne(changeOf(*row, row->status));
        } catch (RowNotFound& notFound) {
            notFound.change = row->id; // so that the caller can name it or drop it
            throw;
        }
    }
}

Value Query::pendingChangeValue(std::uint64_t change, const QString& fieldName) const {
    const int column = d->indexOf(fieldName);
    const StoredRow* row = d->rows.findPending(change);
    if (column < 0 || !row)
        return {};
    const PackedRow& values = row->status == UpdateStatus::Deleted ? row->original : row->values;
    return values.isNull(column) ? d->typedNull(column) : values.value(column);
}

void Query::dropPendingChange(std::uint64_t change) {
    checkActive();
    // The last row, read only as far as `row`: counting every row of the statement would make
    // each apply cost as much as reading the whole table.
    const auto lastRowUpTo = [this](int row) {
        ensureFetched(row);
        return d->rows.visibleCount() - 1;
    };
    if (d->editing() && d->current >= 0 && d->rows.visible(d->current).id == change)
        cancel();
    const std::uint64_t currentId = d->current >= 0 ? d->rows.visible(d->current).id : 0;
    if (!d->rows.dropPending(change))
        return;
    const int found = currentId ? d->rows.findVisible(currentId) : -1;
    d->current = found >= 0
                     ? found
                     : std::min(std::max(d->current, 0), lastRowUpTo(std::max(d->current, 0)));
    d->bof = d->eof = d->current < 0;
    emitRowsReset();
}

std::vector<std::uint64_t> Query::pendingDeletions() const {
    return d->rows.deletedIds();
}

void Query::undoDeletions(const std::vector<std::uint64_t>& changes) {
    checkActive();
    const std::uint64_t currentId = d->current >= 0 ? d->rows.visible(d->current).id : 0;
    bool undone = false;
    for (std::uint64_t change : changes)
        undone = d->rows.undoDeletion(change) || undone;
    if (!undone)
        return;
    const int found = currentId ? d->rows.findVisible(currentId) : -1;
    d->current = found >= 0 ? found : std::max(d->current, 0);
    d->bof = d->eof = d->current < 0;
    emitRowsReset();
}

void Query::commitUpdates() {
    checkActive();
    // The last row, read only as far as `row` (see dropPendingChange).
    const auto lastRowUpTo = [this](int row) {
        ensureFetched(row);
        return d->rows.visibleCount() - 1;
    };
    const std::uint64_t currentId = d->current >= 0 ? d->rows.visible(d->current).id : 0;
    d->rows.commit();
    // The rows written stand where they were made, not where the statement lists them, and with
    // rows still to read a new one could come a second time: the rows held are read again now,
    // as far as they went (the position is kept), rather than every row of the table.
    if (d->wroteSinceReading && d->rowsRemain && !d->editing()) {
        readAgainFromStart(d->rows.visibleCount());
        return;
    }
    if (currentId)
        d->current =
            std::max(d->rows.findVisible(currentId), std::min(d->current, lastRowUpTo(d->current)));
}

void Query::cancelUpdates() {
    checkActive();
    // The last row, read only as far as `row` (see dropPendingChange).
    const auto lastRowUpTo = [this](int row) {
        ensureFetched(row);
        return d->rows.visibleCount() - 1;
    };
    if (d->editing())
        cancel();
    const std::uint64_t currentId = d->current >= 0 ? d->rows.visible(d->current).id : 0;
    d->rows.revert();
    const int found = currentId ? d->rows.findVisible(currentId) : -1;
    d->current = found >= 0
                     ? found
                     : std::min(std::max(d->current, 0), lastRowUpTo(std::max(d->current, 0)));
    d->bof = d->eof = d->current < 0;
    emitRowsReset();
}

std::size_t Query::memoryUsage() const {
    return d->rows.memoryUsage();
}

} // namespace vorna::dataset
