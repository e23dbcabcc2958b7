/*
 * Keeps a query's rows in one vector in physical order, deleted rows included, and maps visible
 * positions onto it through visibleMap_. rebuildVisible refills that map after every insertion,
 * erasure or deletion that changes which rows are visible. Each pending change stamps a rising
 * changeOrder, so pendingInOrder can hand out the changes in the order they were made; commit and
 * revert then set every row back to Unmodified. Ids come from a counter that clear does not reset.
 */
#include "row_store.h"

#include <algorithm>

namespace vorna::dataset {

void RowStore::clear() {
    rows_.clear();
    // shrink_to_fit gives back the storage of an earlier, larger reading, which memoryUsage would
    // otherwise still count through capacity().
    rows_.shrink_to_fit();
    arena_.clear();
    visibleMap_.clear();
    deletedCount_ = 0;
    // nextId_ keeps counting: a row read again is a new row, so old bookmarks cannot match it.
}

void RowStore::appendRead(PackedRow values) {
    StoredRow row;
    row.id = ++nextId_;
    row.values = std::move(values);
    rows_.push_back(std::move(row));
    // With no deleted row the map stays empty and physical() uses the position as is; while it has
    // entries, a newly read row goes at the end of both, so the map still lists every visible row.
    if (!visibleMap_.empty())
        visibleMap_.push_back(static_cast<std::uint32_t>(rows_.size() - 1));
}

int RowStore::visibleCount() const {
    return static_cast<int>(rows_.size()) - deletedCount_;
}

StoredRow& RowStore::visible(int row) {
    return rows_[physical(row)];
}

const StoredRow& RowStore::visible(int row) const {
    return rows_[physical(row)];
}

int RowStore::findVisible(std::uint64_t id) const {
    // A linear search over visible positions only, so a row whose deletion is pending is never
    // found.
    const int n = visibleCount();
    for (int i = 0; i < n; ++i)
        if (visible(i).id == id)
            return i;
    return -1;
}

std::uint64_t RowStore::insertVisible(int row, PackedRow values) {
    // A position at or past the end puts the row after every physical row, deleted ones at the
    // tail included; otherwise it goes before the physical row at that visible position. With
    // physical rows A, B (deleted), C, visible row 1 is C at index 2, so the new row lands between
    // B and C.
    const int at = row >= visibleCount() ? static_cast<int>(rows_.size()) : physical(row);
    StoredRow stored;
    stored.id = ++nextId_;
    stored.values = std::move(values);
    rows_.insert(rows_.begin() + at, std::move(stored));
    // Inserting shifts the physical indexes after `at`, so the map is rebuilt although no deletion
    // changed.
    rebuildVisible();
    return rows_[at].id;
}

void RowStore::eraseVisible(int row) {
    // A visible row never has Deleted status, so deletedCount_ stays correct without being
    // touched.
    rows_.erase(rows_.begin() + physical(row));
    rebuildVisible();
}

void RowStore::markModified(int row) {
    StoredRow& r = visible(row);
    if (r.status != UpdateStatus::Unmodified)
        return; // an inserted row stays inserted; a modified one keeps its first values as read
    r.original = r.values;
    r.status = UpdateStatus::Modified;
    // changeOrder is stamped only on the first change, so a row edited twice keeps its first place
    // among the pending changes.
    r.changeOrder = ++nextChange_;
}

void RowStore::markModified(int row, PackedRow values) {
    StoredRow& r = visible(row);
    if (r.status == UpdateStatus::Unmodified) {
        r.original = std::move(r.values);
        r.status = UpdateStatus::Modified;
        r.changeOrder = ++nextChange_;
    }
    r.values = std::move(values);
}

void RowStore::markInserted(int row) {
    StoredRow& r = visible(row);
    if (r.status == UpdateStatus::Inserted)
        return;
    r.status = UpdateStatus::Inserted;
    r.changeOrder = ++nextChange_;
}

void RowStore::markDeleted(int row) {
    StoredRow& r = visible(row);
    // A row that was never written has nothing to delete in the database, so it is erased outright
    // and deletedCount_ is not raised.
    if (r.status == UpdateStatus::Inserted) {
        eraseVisible(row);
        return;
    }
    // A modified row already holds its values as read and its changeOrder; only an unmodified one
    // gets them now.
    if (r.status == UpdateStatus::Unmodified) {
        r.original = r.values;
        r.changeOrder = ++nextChange_;
    }
    r.status = UpdateStatus::Deleted;
    ++deletedCount_;
    rebuildVisible();
}

bool RowStore::hasPending() const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const StoredRow& r) { return r.status != UpdateStatus::Unmodified; });
}

std::vector<const StoredRow*> RowStore::pendingInOrder() const {
    std::vector<const StoredRow*> pending;
    for (const StoredRow& r : rows_)
        if (r.status != UpdateStatus::Unmodified)
            pending.push_back(&r);
    // The sort follows when the changes were made, not where the rows stand: row 5 modified (order
    // 1) and then row 2 deleted (order 2) come out as 5, then 2.
    std::sort(pending.begin(), pending.end(), [](const StoredRow* a, const StoredRow* b) {
        return a->changeOrder < b->changeOrder;
    });
    return pending;
}

void RowStore::commit() {
    std::erase_if(rows_, [](const StoredRow& r) { return r.status == UpdateStatus::Deleted; });
    for (StoredRow& r : rows_) {
        r.status = UpdateStatus::Unmodified;
        r.original = PackedRow();
        r.changeOrder = 0;
    }
    deletedCount_ = 0;
    rebuildVisible();
}

void RowStore::revert() {
    // Inserted rows go first; the rest take back their values as read, and since deletedCount_
    // drops to zero the deleted rows become visible again.
    std::erase_if(rows_, [](const StoredRow& r) { return r.status == UpdateStatus::Inserted; });
    for (StoredRow& r : rows_) {
        if (r.status == UpdateStatus::Modified || r.status == UpdateStatus::Deleted)
            r.values = std::move(r.original);
        r.original = PackedRow();
        r.status = UpdateStatus::Unmodified;
        r.changeOrder = 0;
    }
    deletedCount_ = 0;
    rebuildVisible();
}

const StoredRow* RowStore::findPending(std::uint64_t id) const {
    for (const StoredRow& r : rows_)
        if (r.id == id && r.status != UpdateStatus::Unmodified)
            return &r;
    return nullptr;
}

bool RowStore::dropPending(std::uint64_t id) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [id](const StoredRow& r) {
        return r.id == id && r.status != UpdateStatus::Unmodified;
    });
    if (it == rows_.end())
        return false;
    // A modified row stays in place and stays visible, so it only takes back its values as read
    // and the map needs no rebuild.
    if (it->status == UpdateStatus::Modified) {
        it->values = std::move(it->original);
        it->original = PackedRow();
        it->status = UpdateStatus::Unmodified;
        it->changeOrder = 0;
        return true;
    }
    // An inserted or deleted row is erased; only a deleted one lowers deletedCount_ before the map
    // is rebuilt.
    if (it->status == UpdateStatus::Deleted)
        --deletedCount_;
    rows_.erase(it);
    rebuildVisible();
    return true;
}

std::vector<std::uint64_t> RowStore::deletedIds() const {
    std::vector<std::uint64_t> ids;
    for (const StoredRow& r : rows_)
        if (r.status == UpdateStatus::Deleted)
            ids.push_back(r.id);
    return ids;
}

bool RowStore::undoDeletion(std::uint64_t id) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [id](const StoredRow& r) {
        return r.id == id && r.status == UpdateStatus::Deleted;
    });
    if (it == rows_.end())
        return false;
    // A deleted row keeps the values it had; they differ from those as read only when it was
    // modified before (compared cell by cell: a row cut from the arena and its copy differ in
    // their bookkeeping bytes).
    if (it->values.unpack() == it->original.unpack()) {
        it->original = PackedRow();
        it->status = UpdateStatus::Unmodified;
        it->changeOrder = 0;
    } else {
        // A row modified before it was deleted keeps its original and its changeOrder, and counts
        // as modified again.
        it->status = UpdateStatus::Modified;
    }
    --deletedCount_;
    rebuildVisible();
    return true;
}

void RowStore::rebuildVisible() {
    visibleMap_.clear();
    if (deletedCount_ == 0)
        return;
    visibleMap_.reserve(rows_.size() - deletedCount_);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].status != UpdateStatus::Deleted)
            visibleMap_.push_back(static_cast<std::uint32_t>(i));
}

std::size_t RowStore::memoryUsage() const {
    // Blocks as allocated, with a typical allocator overhead of 16 bytes per block.
    constexpr std::size_t kBlockOverhead = 16;
    // Capacities are counted rather than sizes, because reserved but unused slots still take
    // memory.
    std::size_t total = rows_.capacity() * sizeof(StoredRow) +
                        visibleMap_.capacity() * sizeof(std::uint32_t) + arena_.bytesReserved();
    for (const StoredRow& r : rows_) {
        // Blocks cut from the arena are already counted in bytesReserved; only blocks held outside
        // it are added one by one.
        for (const PackedRow* block : {&r.values, &r.original})
            if (!block->empty() && !block->inArena())
                total += block->byteSize() + kBlockOverhead;
    }
    return total;
}

} // namespace vorna::dataset
