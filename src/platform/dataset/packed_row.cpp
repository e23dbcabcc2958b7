/*
 * Stores one row's values in a single contiguous byte block, built by PackedRowBuilder and read
 * back column by column by PackedRow without unpacking the whole row. The builder collects tags,
 * end offsets and payload; finish sizes the block and either carves it from a RowArena or
 * allocates it on the heap, marking which in the width byte. A PackedRow frees only heap blocks, a
 * copy is always a new heap block, and sameAs compares raw bytes.
 */
#include "packed_row.h"

#include "exceptions.h"

#include <cstring>

namespace vorna::dataset {

using engine::DateTime;
using engine::Value;
using engine::ValueType;

// Block layout: [column count: u16][offset width: u8][tags: u8 x n][ends: width x n][payload].
// A tag holds the value type in its low bits and kNullBit for a NULL (whose low bits keep the
// type it was declared with). Offsets are 16-bit when the payload allows it.
namespace {
constexpr std::uint8_t kNullBit = 0x80;
// In the width byte: a block cut from a RowArena, which the row must not free.
constexpr std::uint8_t kArenaBit = 0x80;
// Two bytes of column count, then the width byte.
constexpr std::size_t kHeader = 3;

// memcpy reads fields at any alignment, in the native byte order that finish wrote them in.
std::uint16_t readU16(const std::byte* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
std::uint32_t readU32(const std::byte* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
std::int64_t readI64(const std::byte* p) {
    std::int64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Masks out the arena bit so the result is the offset width, 2 or 4.
int widthOf(const std::byte* data) {
    return static_cast<int>(static_cast<std::uint8_t>(data[2]) &
                            static_cast<std::uint8_t>(~kArenaBit));
}

// A block ends where the last column's payload ends: two columns with 16-bit offsets and a 10-byte
// payload give 3 + 2 + 4 + 10 = 19 bytes.
std::size_t blockSize(const std::byte* data) {
    const int n = readU16(data);
    const int width = widthOf(data);
    const std::size_t header = kHeader + n + static_cast<std::size_t>(n) * width;
    if (n == 0)
        return header;
    const std::byte* lastEnd = data + kHeader + n + static_cast<std::size_t>(n - 1) * width;
    return header + (width == 2 ? readU16(lastEnd) : readU32(lastEnd));
}
} // namespace

// A block larger than an eighth of a chunk gets nullptr, and finish then uses the heap. A block
// that does not fit what is left of the chunk starts a new chunk, leaving that remainder unused.
std::byte* RowArena::allocate(std::size_t size) {
    if (size > kChunkSize / 8)
        return nullptr;
    if (used_ + size > kChunkSize) {
        chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kChunkSize));
        used_ = 0;
    }
    std::byte* block = chunks_.back().get() + used_;
    used_ += size;
    return block;
}

void RowArena::clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    // With no chunks left, setting used_ to a full chunk makes the next allocate start a fresh one
    // instead of reading back() of an empty list.
    used_ = kChunkSize;
}

// Arena blocks are freed with the arena's chunks, not here.
PackedRow::~PackedRow() {
    if (data_ && !inArena())
        delete[] data_;
}

PackedRow::PackedRow(const PackedRow& other) {
    *this = other;
}

// The copy goes to a fresh heap block with the arena bit cleared, so it owns its memory even when
// the source lives in an arena. Building it in a temporary first leaves *this as it was if new
// throws.
PackedRow& PackedRow::operator=(const PackedRow& other) {
    if (this == &other)
        return *this;
    PackedRow copy;
    if (other.data_) {
        const std::size_t size = blockSize(other.data_);
        copy.data_ = new std::byte[size];
        std::memcpy(copy.data_, other.data_, size);
        copy.data_[2] = static_cast<std::byte>(widthOf(other.data_));
    }
    return *this = std::move(copy);
}

PackedRow& PackedRow::operator=(PackedRow&& other) noexcept {
    if (this != &other) {
        // The old block moves into a local that frees it when the block ends, after this has taken
        // other's pointer.
        PackedRow old(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

bool PackedRow::inArena() const {
    return data_ && (static_cast<std::uint8_t>(data_[2]) & kArenaBit) != 0;
}

int PackedRow::offsetWidth() const {
    return widthOf(data_);
}

PackedRow PackedRow::pack(const std::vector<Value>& cells) {
    PackedRowBuilder builder;
    for (const Value& v : cells)
        builder.add(v);
    return builder.finish();
}

int PackedRow::columnCount() const {
    return data_ ? readU16(data_) : 0;
}

std::size_t PackedRow::byteSize() const {
    return data_ ? blockSize(data_) : 0;
}

// Byte equality: declared types of NULLs and the arena bit in the width byte are compared too.
bool PackedRow::sameAs(const PackedRow& other) const {
    const std::size_t size = byteSize();
    return size == other.byteSize() && (size == 0 || std::memcmp(data_, other.data_, size) == 0);
}

// Offsets count from the start of the payload; each column stores where its payload ends.
std::size_t PackedRow::payloadEnd(int column) const {
    const int n = readU16(data_);
    const int width = offsetWidth();
    const std::byte* p = data_ + kHeader + n + static_cast<std::size_t>(column) * width;
    return width == 2 ? readU16(p) : readU32(p);
}

std::size_t PackedRow::payloadBegin(int column) const {
    return column == 0 ? 0 : payloadEnd(column - 1);
}

ValueType PackedRow::type(int column) const {
    return static_cast<ValueType>(static_cast<std::uint8_t>(data_[kHeader + column]) & 0x7f);
}

// No block or an out-of-range column reads as NULL here, while value() throws for the same input.
bool PackedRow::isNull(int column) const {
    if (!data_ || column < 0 || column >= columnCount())
        return true;
    return (static_cast<std::uint8_t>(data_[kHeader + column]) & kNullBit) != 0;
}

Value PackedRow::value(int column) const {
    if (!data_ || column < 0 || column >= columnCount())
        throw DataSetError("Column index out of range: " + std::to_string(column));
    const auto tag = static_cast<std::uint8_t>(data_[kHeader + column]);
    const auto type = static_cast<ValueType>(tag & 0x7f);
    if (tag & kNullBit)
        return Value::null(type);
    const int n = readU16(data_);
    const int width = offsetWidth();
    const std::byte* payload = data_ + kHeader + n + static_cast<std::size_t>(n) * width;
    const std::size_t begin = payloadBegin(column);
    // Integers, floats and date-times take 8 bytes each; text runs from its begin to its end
    // offset with no terminator.
    switch (type) {
    case ValueType::Integer:
        return Value(readI64(payload + begin));
    case ValueType::Float: {
        double d;
        std::memcpy(&d, payload + begin, sizeof d);
        return Value(d);
    }
    case ValueType::DateTime:
        return Value(DateTime::fromSecondsSinceEpoch(readI64(payload + begin)));
    case ValueType::Text:
        return Value(std::string(reinterpret_cast<const char*>(payload + begin),
                                 payloadEnd(column) - begin));
    case ValueType::Null:
        break;
    }
    return Value();
}

// The view points into the block itself, so it holds only while the block lives. It is empty for
// NULL, non-text or out-of-range columns.
std::string_view PackedRow::textView(int column) const {
    if (!data_ || column < 0 || column >= columnCount())
        return {};
    const auto tag = static_cast<std::uint8_t>(data_[kHeader + column]);
    if ((tag & kNullBit) || static_cast<ValueType>(tag & 0x7f) != ValueType::Text)
        return {};
    const int n = readU16(data_);
    const std::byte* payload = data_ + kHeader + n + static_cast<std::size_t>(n) * offsetWidth();
    const std::size_t begin = payloadBegin(column);
    return {reinterpret_cast<const char*>(payload + begin), payloadEnd(column) - begin};
}

std::vector<Value> PackedRow::unpack() const {
    std::vector<Value> cells;
    unpackInto(cells);
    return cells;
}

void PackedRow::unpackInto(std::vector<Value>& cells) const {
    cells.clear();
    const int n = columnCount();
    cells.reserve(n);
    for (int i = 0; i < n; ++i)
        cells.push_back(value(i));
}

// Each value adds one tag and one end; a NULL adds no payload, so its end equals the previous one.
void PackedRowBuilder::add(const Value& value) {
    const ValueType type = value.type();
    if (value.isNull()) {
        tags_.push_back(kNullBit | static_cast<std::uint8_t>(type));
    } else {
        tags_.push_back(static_cast<std::uint8_t>(type));
        auto append = [this](const void* p, std::size_t size) {
            payload_.append(static_cast<const char*>(p), size);
        };
        switch (type) {
        case ValueType::Integer: {
            const std::int64_t v = value.toInt();
            append(&v, sizeof v);
            break;
        }
        case ValueType::Float: {
            const double v = value.toDouble();
            append(&v, sizeof v);
            break;
        }
        case ValueType::DateTime: {
            // Date-times are kept as seconds since the epoch and read back through
            // DateTime::fromSecondsSinceEpoch.
            const std::int64_t v = value.toDateTime().secondsSinceEpoch();
            append(&v, sizeof v);
            break;
        }
        case ValueType::Text:
            payload_ += value.toText();
            break;
        case ValueType::Null:
            break;
        }
    }
    ends_.push_back(static_cast<std::uint32_t>(payload_.size()));
}

PackedRow PackedRowBuilder::finish(RowArena* arena) {
    const std::size_t n = tags_.size();
    if (n > 0xffff)
        throw DataSetError("Too many columns");
    // A payload of 70000 bytes exceeds 0xffff, so every end is written in 4 bytes.
    const int width = payload_.size() <= 0xffff ? 2 : 4;
    const std::size_t size = kHeader + n + n * width + payload_.size();
    std::byte* data = arena ? arena->allocate(size) : nullptr;
    const bool fromArena = data != nullptr;
    if (!data)
        data = new std::byte[size];
    const auto count = static_cast<std::uint16_t>(n);
    std::memcpy(data, &count, sizeof count);
    data[2] = static_cast<std::byte>(width | (fromArena ? kArenaBit : 0));
    std::byte* p = data + kHeader;
    std::memcpy(p, tags_.data(), n);
    p += n;
    for (std::uint32_t end : ends_) {
        if (width == 2) {
            const auto e = static_cast<std::uint16_t>(end);
            std::memcpy(p, &e, 2);
        } else {
            std::memcpy(p, &end, 4);
        }
        p += width;
    }
    if (!payload_.empty())
        std::memcpy(p, payload_.data(), payload_.size());
    // Emptying the buffers readies the builder for the next row.
    tags_.clear();
    ends_.clear();
    payload_.clear();
    return PackedRow(data);
}

} // namespace vorna::dataset
