#pragma once
// The cells of one grid row in one block of memory: per cell a kind byte and
// a 32-bit length, then the text. A list of 100000 rows thus costs one
// allocation per row instead of one per cell and two vectors, and a row is
// freed, and first touched, in one piece.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class TRowCells {
public:
    TRowCells() = default;
    TRowCells(const TRowCells&) = delete;
    TRowCells& operator=(const TRowCells&) = delete;

    // `count` empty cells of kind 0; the block's room is kept for a row used
    // again.
    void Reset(std::size_t count);
    std::size_t Count() const { return count_; }
    // Valid until the next Set or Reset. `column` < Count().
    std::string_view Text(std::size_t column) const;
    std::uint8_t Kind(std::size_t column) const;
    // `text` may be a cell of this row.
    void Set(std::size_t column, std::string_view text, std::uint8_t kind);

private:
    static constexpr std::size_t kHeader = 1 + sizeof(std::uint32_t);
    // Where the cell's header begins.
    std::size_t Offset(std::size_t column) const;
    std::uint32_t LengthAt(std::size_t offset) const;

    std::unique_ptr<char[]> block_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t count_ = 0;
};
