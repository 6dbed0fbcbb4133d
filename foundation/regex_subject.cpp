#include "foundation/regex_subject.h"

#include "foundation/string_case.h"

#include <limits>

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char32_t kInvalid = 0xFFFFFFFF;

bool IsCont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the non-ASCII character at p[i]; sets n to the bytes it takes and
// returns its code point, or kInvalid for a bad sequence (n then covers it).
char32_t DecodeOne(const unsigned char* p, std::size_t size, std::size_t i, std::size_t& n) {
    const unsigned char b = p[i];
    std::size_t need;
    char32_t c;
    n = 1;
    if (b < 0xC0) return kInvalid;  // stray continuation byte
    if (b < 0xE0) {
        need = 2;
        c = b & 0x1F;
    } else if (b < 0xF0) {
        need = 3;
        c = b & 0x0F;
    } else if (b < 0xF8) {
        need = 4;
        c = b & 0x07;
    } else {
        return kInvalid;
    }
    if (i + need > size) return kInvalid;
    for (std::size_t k = 1; k < need; ++k) {
        if (!IsCont(p[i + k])) return kInvalid;
        c = (c << 6) | (p[i + k] & 0x3F);
    }
    n = need;
    // Overlong forms, encoded surrogates and values beyond Unicode: one
    // replacement for the whole sequence.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[need] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return kInvalid;
    return c;
}

// Decodes into out (room for one code unit per byte); returns the number of
// code units. With marks set, records every step-th code unit's character.
template <typename MarkFn>
std::size_t DecodeInto(std::string_view text, bool lower, char16_t* out, MarkFn mark) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t k = 0;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            mark(k, i, k);
            out[k++] = (lower && b >= 'A' && b <= 'Z') ? static_cast<char16_t>(b + 32) : b;
            ++i;
            continue;
        }
        std::size_t n;
        const char32_t c = DecodeOne(p, size, i, n);
        mark(k, i, k);
        if (c == kInvalid) {
            out[k++] = kReplacement;
        } else if (c < 0x10000) {
            const auto w = static_cast<char16_t>(c);
            out[k++] = lower ? LowerCaseWideChar(w) : w;
        } else {
            out[k++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            mark(k, i, k - 1);
            out[k++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += n;
    }
    return k;
}

}  // namespace

bool TRegexSubject::Decode(std::string_view text, bool lower) {
    text_ = text;
    count_ = 0;
    marks_.clear();
    cursor_ = {0, 0};
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
    // Not zero-filled: every code unit up to count_ is written below.
    units_.reset(new char16_t[text.size() + 1]);
    marks_.reserve(text.size() / kStep + 2);
    count_ = DecodeInto(text, lower, units_.get(), [this](std::size_t unit, std::size_t byte, std::size_t charUnit) {
        if (unit % kStep == 0)
            marks_.push_back({static_cast<std::uint32_t>(byte), static_cast<std::uint32_t>(charUnit)});
    });
    return true;
}

std::uint32_t TRegexSubject::ByteAt(std::size_t unit) const {
    if (unit >= count_) return static_cast<std::uint32_t>(text_.size());
    TMark at = marks_[unit / kStep];
    if (cursor_.unit <= unit && cursor_.unit > at.unit) at = cursor_;
    const auto* p = reinterpret_cast<const unsigned char*>(text_.data());
    for (;;) {
        std::size_t bytes = 1;
        std::size_t units = 1;
        if (p[at.byte] >= 0x80) {
            const char32_t c = DecodeOne(p, text_.size(), at.byte, bytes);
            if (c != kInvalid && c >= 0x10000) units = 2;
        }
        if (at.unit + units > unit) break;
        at.unit += static_cast<std::uint32_t>(units);
        at.byte += static_cast<std::uint32_t>(bytes);
    }
    cursor_ = at;
    return at.byte;
}

std::u16string DecodeUtf8ForRegex(std::string_view text) {
    std::u16string units(text.size(), u'\0');
    units.resize(DecodeInto(text, false, units.data(), [](std::size_t, std::size_t, std::size_t) {}));
    return units;
}
