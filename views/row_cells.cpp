/*
 * Keeps the cells of a row back to back in block_, so a cell's place is not stored but found by
 * walking the lengths before it. Offset does that walk for Text, Kind and Set. Reset has to come
 * first, since it writes the empty headers that the walk reads. size_ counts the bytes in use and
 * capacity_ the bytes allocated, and the block is replaced only when it is too small.
 */
#include "views/row_cells.h"

#include <cstring>
#include <string>

// Needs column < Count(), which is not checked. With the cells "ab" and "", column 2 begins at (5
// + 2) + (5 + 0) = 12.
std::size_t TRowCells::Offset(std::size_t column) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < column; ++i) at += kHeader + LengthAt(at);
    return at;
}

std::uint32_t TRowCells::LengthAt(std::size_t offset) const {
    std::uint32_t length = 0;
    // The length follows a single kind byte and so may be unaligned; memcpy reads it where a cast
    // pointer could not.
    std::memcpy(&length, block_.get() + offset + 1, sizeof length);
    return length;
}

void TRowCells::Reset(std::size_t count) {
    const std::size_t size = count * kHeader;
    if (size > capacity_) {
        block_ = std::make_unique_for_overwrite<char[]>(size);
        capacity_ = static_cast<std::uint32_t>(size);
    }
    // Zero bytes are kind 0 and length 0, so clearing the headers makes every cell empty.
    if (size > 0) std::memset(block_.get(), 0, size);
    size_ = static_cast<std::uint32_t>(size);
    count_ = static_cast<std::uint32_t>(count);
}

std::string_view TRowCells::Text(std::size_t column) const {
    const std::size_t at = Offset(column);
    return {block_.get() + at + kHeader, LengthAt(at)};
}

std::uint8_t TRowCells::Kind(std::size_t column) const { return static_cast<std::uint8_t>(block_[Offset(column)]); }

void TRowCells::Set(std::size_t column, std::string_view text, std::uint8_t kind) {
    // A text out of this block would move under the copy.
    const char* begin = block_.get();
    if (begin != nullptr && text.data() >= begin && text.data() < begin + size_) {
        const std::string own(text);
        // The copy lies outside the block, so this second call takes the normal path.
        Set(column, own, kind);
        return;
    }
    // A cell of 4 GB is no grid text; the block's lengths are 32 bits.
    if (text.size() > UINT32_MAX - size_) text = text.substr(0, UINT32_MAX - size_);
    const std::size_t at = Offset(column);
    const std::size_t oldLength = LengthAt(at);
    const std::size_t tail = at + kHeader + oldLength;
    // With "ab" and "cd" in 14 bytes, setting column 0 to "xyz" gives 14 - 2 + 3 = 15, and the 7
    // bytes of the tail go from 7 to 8.
    const std::size_t newSize = size_ - oldLength + text.size();
    if (newSize > capacity_) {
        // Exactly the room needed: a row's cells are set once or twice.
        auto grown = std::make_unique_for_overwrite<char[]>(newSize);
        std::memcpy(grown.get(), block_.get(), at + kHeader);
        std::memcpy(grown.get() + at + kHeader + text.size(), block_.get() + tail, size_ - tail);
        block_ = std::move(grown);
        capacity_ = static_cast<std::uint32_t>(newSize);
    } else if (text.size() != oldLength) {
        // The tail moves before the text is written, or a longer text would overwrite the next
        // cell. The ranges can overlap, hence memmove.
        std::memmove(block_.get() + at + kHeader + text.size(), block_.get() + tail, size_ - tail);
    }
    char* cell = block_.get() + at;
    cell[0] = static_cast<char>(kind);
    const auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(cell + 1, &length, sizeof length);
    if (!text.empty()) std::memcpy(cell + kHeader, text.data(), text.size());
    size_ = static_cast<std::uint32_t>(newSize);
}
