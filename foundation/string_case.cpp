#include "foundation/string_case.h"

#include <QChar>

#include <cstring>
#include <mutex>

namespace {

// One entry per UTF-16 code unit. Both tables are filled together, once, and
// read-only afterwards, so any thread may read them without a lock.
struct CaseTables {
    char16_t lower[65536];
    char16_t upper[65536];
};

CaseTables g_tables;
std::once_flag g_tablesBuilt;

int Utf8Length(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The mapped code unit when it is a single code unit with the same UTF-8
// length as c, else c itself: positions found in a mapped text stay valid.
char16_t KeepLength(char32_t c, char32_t mapped) {
    if (IsSurrogate(c) || mapped > 0xFFFF || IsSurrogate(mapped)) return static_cast<char16_t>(c);
    if (Utf8Length(c) != Utf8Length(mapped)) return static_cast<char16_t>(c);
    return static_cast<char16_t>(mapped);
}

void FillTables() {
    for (char32_t c = 0; c < 0x10000; ++c) {
        g_tables.lower[c] = KeepLength(c, QChar::toLower(c));
        // Below 128 only a-z change; above, the Unicode mapping where the length allows.
        if (c < 0x80)
            g_tables.upper[c] = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32)
                                                         : static_cast<char16_t>(c);
        else
            g_tables.upper[c] = KeepLength(c, QChar::toUpper(c));
    }
}

const CaseTables& Tables() {
    std::call_once(g_tablesBuilt, FillTables);
    return g_tables;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Eight ASCII bytes (all below 128) at once: the bytes in [lo, hi] get their
// 0x20 bit set (toLower) or cleared (toUpper). No byte can carry into the next
// one because every byte stays below 0x80 + 0x7F.
std::uint64_t AsciiRangeMask(std::uint64_t w, unsigned char lo, unsigned char hi) {
    const std::uint64_t geLo = w + kOnes * (0x80 - lo);
    const std::uint64_t gtHi = w + kOnes * (0x7F - hi);
    return ((geLo & ~gtHi) & kHighBits) >> 2;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Maps every valid UTF-8 sequence of out through table, in place. A mapped
// code unit always has the UTF-8 length of the original, so the sequence is
// re-encoded over itself. Invalid bytes stay as they are; sequences of four
// bytes (surrogate pairs in UTF-16) map to themselves.
void MapUtf8InPlace(std::string& out, const char16_t* table, bool toLower) {
    unsigned char* p = reinterpret_cast<unsigned char*>(out.data());
    const std::size_t n = out.size();
    std::size_t i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w & kHighBits) break;
            if (toLower)
                w |= AsciiRangeMask(w, 'A', 'Z');
            else
                w &= ~AsciiRangeMask(w, 'a', 'z');
            std::memcpy(p + i, &w, 8);
            i += 8;
        }
        if (i >= n) break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            p[i] = static_cast<unsigned char>(table[b]);
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            if (i + 1 < n && IsContinuation(p[i + 1])) {
                const char16_t c = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
                const char16_t m = table[c];
                if (m != c) {
                    p[i] = static_cast<unsigned char>(0xC0 | (m >> 6));
                    p[i + 1] = static_cast<unsigned char>(0x80 | (m & 0x3F));
                }
                i += 2;
                continue;
            }
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (i + 2 < n) {
                const unsigned char b1 = p[i + 1];
                const unsigned char b2 = p[i + 2];
                // E0 needs A0..BF (no overlong form), ED needs 80..9F (no surrogates).
                const unsigned char lo = (b == 0xE0) ? 0xA0 : 0x80;
                const unsigned char hi = (b == 0xED) ? 0x9F : 0xBF;
                if (b1 >= lo && b1 <= hi && IsContinuation(b2)) {
                    const char16_t c = static_cast<char16_t>(((b & 0x0F) << 12) |
                                                             ((b1 & 0x3F) << 6) | (b2 & 0x3F));
                    const char16_t m = table[c];
                    if (m != c) {
                        p[i] = static_cast<unsigned char>(0xE0 | (m >> 12));
                        p[i + 1] = static_cast<unsigned char>(0x80 | ((m >> 6) & 0x3F));
                        p[i + 2] = static_cast<unsigned char>(0x80 | (m & 0x3F));
                    }
                    i += 3;
                    continue;
                }
            }
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (i + 3 < n) {
                const unsigned char b1 = p[i + 1];
                const unsigned char lo = (b == 0xF0) ? 0x90 : 0x80;
                const unsigned char hi = (b == 0xF4) ? 0x8F : 0xBF;
                if (b1 >= lo && b1 <= hi && IsContinuation(p[i + 2]) && IsContinuation(p[i + 3])) {
                    i += 4;
                    continue;
                }
            }
        }
        // Not the start of a valid sequence: this byte stays, the next is looked at anew.
        ++i;
    }
}

}  // namespace

void BuildLowerCaseTable() { Tables(); }

char16_t LowerCaseWideChar(char16_t c) { return Tables().lower[c]; }

std::u16string LowerCaseWide(std::u16string_view s) {
    const char16_t* table = Tables().lower;
    std::u16string out(s.size(), u'\0');
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = table[s[i]];
    return out;
}

bool IsPlainAscii(std::string_view s) {
    const char* p = s.data();
    const std::size_t n = s.size();
    std::size_t i = 0;
    std::uint64_t acc = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        acc |= w;
    }
    if (acc & kHighBits) return false;
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    return true;
}

std::string LowerCaseUtf8(std::string_view s) {
    std::string out(s);
    MapUtf8InPlace(out, Tables().lower, true);
    return out;
}

std::string UpperCaseUtf8(std::string_view s) {
    std::string out(s);
    MapUtf8InPlace(out, Tables().upper, false);
    return out;
}
