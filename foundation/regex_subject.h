#pragma once
// UTF-8 text as the regex engine sees it: UTF-16 code units, and a way back
// from any code unit to the byte offset of its character in the UTF-8 text,
// so engine positions turn into exact byte positions. Bytes that are not valid
// UTF-8, and encoded surrogates, become U+FFFD (one code unit for each bad
// sequence), so a bad sequence never makes the engine fail on its input.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TRegexSubject {
public:
    // Decodes text, which must outlive the object; with lower set every code
    // unit goes through the lower-case table (one code unit to one code unit of
    // the same UTF-8 length). False when the text is too long to be mapped
    // (4 GB or more).
    bool Decode(std::string_view text, bool lower);

    std::u16string_view Units() const { return {units_.get(), count_}; }

    // The byte offset (from 0) in the text of the character that holds the code
    // unit; the text's length for the position after the last code unit.
    // Fastest when asked for ascending positions.
    std::uint32_t ByteAt(std::size_t unit) const;

private:
    // Every kStep-th code unit: the byte offset of its character and the index
    // of that character's first code unit (one less inside a surrogate pair).
    static constexpr std::size_t kStep = 32;
    struct TMark {
        std::uint32_t byte;
        std::uint32_t unit;
    };

    std::string_view text_;
    std::unique_ptr<char16_t[]> units_;
    std::size_t count_ = 0;
    std::vector<TMark> marks_;
    mutable TMark cursor_{0, 0};
};

// UTF-8 to UTF-16 (same replacement rules), for patterns and replacements.
std::u16string DecodeUtf8ForRegex(std::string_view text);
