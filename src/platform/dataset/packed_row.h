// One row of a result set packed into a single allocation: a type tag per cell, the end offset
// of each cell's payload, then the payloads (8 bytes for a number or a date, the bytes of a
// text). A query of 100,000 rules stays close to the size of its data this way, with one heap
// block per row instead of one object (and often one string) per cell.
#pragma once

#include "platform/engine/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorna::dataset {

// Large blocks from which the rows of one reading are cut: one allocation per 64 KiB instead
// of one per row, all released together when the reading ends.
class RowArena {
public:
    std::byte* allocate(std::size_t size); // nullptr when the row is too big for a chunk
    void clear();
    std::size_t bytesReserved() const { return chunks_.size() * kChunkSize; }

private:
    static constexpr std::size_t kChunkSize = 64 * 1024;
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::size_t used_ = kChunkSize;
};

class PackedRow {
public:
    PackedRow() = default;
    ~PackedRow();
    PackedRow(const PackedRow& other); // a copy always owns its block
    PackedRow& operator=(const PackedRow& other);
    PackedRow(PackedRow&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
    PackedRow& operator=(PackedRow&& other) noexcept;

    static PackedRow pack(const std::vector<engine::Value>& cells);

    bool empty() const { return !data_; }
    int columnCount() const;
    engine::Value value(int column) const;
    bool isNull(int column) const;
    // The stored type; for a NULL the type it was stored with.
    engine::ValueType type(int column) const;
    // The bytes of a non-null text cell, read in place (empty for other cells).
    std::string_view textView(int column) const;
    std::vector<engine::Value> unpack() const;
    // The same into `cells`, whose storage is reused.
    void unpackInto(std::vector<engine::Value>& cells) const;
    // Bytes held by this row's block.
    std::size_t byteSize() const;
    bool inArena() const;                      // cut from a RowArena, which must outlive it
    bool sameAs(const PackedRow& other) const; // the same cells, byte for byte

private:
    friend class PackedRowBuilder;
    explicit PackedRow(std::byte* data) : data_(data) {}
    std::size_t payloadBegin(int column) const;
    std::size_t payloadEnd(int column) const;
    int offsetWidth() const;
    std::byte* data_ = nullptr;
};

// Packs cells one by one into a reusable buffer; finish() makes one exact-size block.
class PackedRowBuilder {
public:
    void add(const engine::Value& value);
    // The packed row, cut from `arena` when given (and the row fits), and starts over.
    PackedRow finish(RowArena* arena = nullptr);

private:
    std::vector<std::uint8_t> tags_;
    std::vector<std::uint32_t> ends_;
    std::string payload_;
};

} // namespace vorna::dataset
