// The rows of an open query with their cached-update bookkeeping: each row keeps its current
// values, its values as read while a change is pending, its update status and the order in
// which its change was made. Deleted rows stay (invisible) until the cache is committed or
// cancelled, so that a cancel puts them back where they were.
#pragma once

#include "packed_row.h"
#include "platform/dataset/query.h"

#include <cstdint>
#include <vector>

namespace vorna::dataset {

struct StoredRow {
    std::uint64_t id = 0; // unique for the life of the query, never reused
    PackedRow values;
    PackedRow original; // as read; kept only while a modification or deletion is pending
    UpdateStatus status = UpdateStatus::Unmodified;
    std::uint32_t changeOrder = 0;
};

class RowStore {
public:
    void clear();
    void reserve(std::size_t n) { rows_.reserve(n); }
    // Rows read from the database, in order.
    void appendRead(PackedRow values);

    int visibleCount() const;
    StoredRow& visible(int row);
    const StoredRow& visible(int row) const;
    int findVisible(std::uint64_t id) const; // -1 when absent or deleted

    // A new row placed before visible row `row` (== visibleCount() to append); returns its id.
    std::uint64_t insertVisible(int row, PackedRow values);
    void eraseVisible(int row); // removes it outright (a new row dropped, a non-cached delete)

    // Pending changes.
    void markModified(int row); // keeps the values as read on the first change
    // The same, the row taking `values`: the values as read move aside rather than being copied.
    void markModified(int row, PackedRow values);
    void markInserted(int row);
    void markDeleted(int row); // an inserted row simply disappears
    bool hasPending() const;
    std::vector<const StoredRow*> pendingInOrder() const;
    void commit(); // pending changes become plain rows; deleted rows go
    void revert(); // inserted rows go, modified rows get their values back, deleted rows return
    const StoredRow* findPending(std::uint64_t id) const; // nullptr when it has no change
    // One change dropped: a modified row gets its values as read back; a deleted or inserted
    // row goes. False when the row has no pending change.
    bool dropPending(std::uint64_t id);
    std::vector<std::uint64_t> deletedIds() const; // rows whose deletion is pending
    // A pending deletion undone: the row returns with the change it had before (modified, or
    // none). False when the row is not deleted.
    bool undoDeletion(std::uint64_t id);

    std::size_t memoryUsage() const;
    RowArena& arena() { return arena_; } // where the rows of the current reading are cut
    std::uint64_t nextId() const { return nextId_ + 1; } // the id the next new row gets

private:
    void rebuildVisible();
    int physical(int row) const {
        return visibleMap_.empty() ? row : static_cast<int>(visibleMap_[row]);
    }

    RowArena arena_; // declared first: the rows cut from it go before it does
    std::vector<StoredRow> rows_;
    // Physical index of each visible row; empty while no row is deleted (then they coincide).
    std::vector<std::uint32_t> visibleMap_;
    int deletedCount_ = 0;
    std::uint64_t nextId_ = 0;
    std::uint32_t nextChange_ = 0;
};

} // namespace vorna::dataset
