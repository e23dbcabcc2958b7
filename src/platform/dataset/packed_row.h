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
#include <vector>

namespace vorna::dataset {

class PackedRow {
public:
    PackedRow() = default;
    PackedRow(const PackedRow& other);
    PackedRow& operator=(const PackedRow& other);
    PackedRow(PackedRow&&) noexcept = default;
    PackedRow& operator=(PackedRow&&) noexcept = default;

    static PackedRow pack(const std::vector<engine::Value>& cells);

    bool empty() const { return !data_; }
    int columnCount() const;
    engine::Value value(int column) const;
    bool isNull(int column) const;
    // The stored type; for a NULL the type it was stored with.
    engine::ValueType type(int column) const;
    std::vector<engine::Value> unpack() const;
    // Bytes held by this row's block.
    std::size_t byteSize() const;

private:
    friend class PackedRowBuilder;
    explicit PackedRow(std::unique_ptr<std::byte[]> data) : data_(std::move(data)) {}
    std::size_t payloadBegin(int column) const;
    std::size_t payloadEnd(int column) const;
    std::unique_ptr<std::byte[]> data_;
};

// Packs cells one by one into a reusable buffer; finish() makes one exact-size block.
class PackedRowBuilder {
public:
    void add(const engine::Value& value);
    PackedRow finish(); // and starts over

private:
    std::vector<std::uint8_t> tags_;
    std::vector<std::uint32_t> ends_;
    std::string payload_;
};

} // namespace vorna::dataset
