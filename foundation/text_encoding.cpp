// Byte-order marks, UTF-8 validation and the conversion of any outside text
// (UTF-8, UTF-16 with a mark, Windows-1252) to UTF-8.

#include "foundation/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Byte = unsigned char;

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

inline std::uint64_t Load64(const Byte* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The first byte of 0x80 or above at or after p, or e. Pages are mostly
// ASCII, so whole words are tested first.
inline const Byte* SkipAscii(const Byte* p, const Byte* e) {
    while (e - p >= 16) {
        if ((Load64(p) | Load64(p + 8)) & kHighBits) break;
        p += 16;
    }
    while (e - p >= 8 && !(Load64(p) & kHighBits)) p += 8;
    while (p < e && *p < 0x80) ++p;
    return p;
}

inline bool IsFeffAt(const Byte* p, const Byte* e) {
    return e - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF;
}

// Walks well-formed UTF-8 from p to e. With kDropFeff every EF BB BF is
// taken as already removed, as StripBom would remove it; such a triple is
// itself a complete sequence where a lead byte is due, so it only needs
// skipping where a following byte is due.
template <bool kDropFeff>
bool WellFormedFrom(const Byte* p, const Byte* e) {
    for (;;) {
        p = SkipAscii(p, e);
        if (p == e) return true;
        const unsigned b = *p++;
        int need;
        unsigned lo = 0x80, hi = 0xBF;
        if (b < 0xC2) {
            return false;
        } else if (b <= 0xDF) {
            need = 1;
        } else if (b == 0xE0) {
            need = 2;
            lo = 0xA0;
        } else if (b <= 0xEF) {
            need = 2;
        } else if (b == 0xF0) {
            need = 3;
            lo = 0x90;
        } else if (b <= 0xF3) {
            need = 3;
        } else if (b == 0xF4) {
            need = 3;
            hi = 0x8F;
        } else {
            return false;
        }
        for (; need > 0; --need) {
            if constexpr (kDropFeff) {
                while (IsFeffAt(p, e)) p += 3;
            }
            if (p == e) return false;
            const unsigned c = *p++;
            if (c < lo || c > hi) return false;
            lo = 0x80;
            hi = 0xBF;
        }
    }
}

// Length of the leading byte-order mark that StripBom removes after the
// EF BB BF triples are gone: 4, 2 or 0.
int LeadingMarkLength(const Byte* b, std::size_t n) {
    if (n >= 4 && ((b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) ||
                   (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00)))
        return 4;
    if (n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) return 2;
    return 0;
}

// Position of the next EF BB BF at or after from, or npos.
std::size_t FindFeff(std::string_view s, std::size_t from) {
    const char* base = s.data();
    const std::size_t n = s.size();
    while (from + 3 <= n) {
        const void* hit = std::memchr(base + from, 0xEF, n - from - 2);
        if (!hit) break;
        const std::size_t pos = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
        if (IsFeffAt(reinterpret_cast<const Byte*>(base) + pos, reinterpret_cast<const Byte*>(base) + n))
            return pos;
        from = pos + 1;
    }
    return std::string::npos;
}

// True when every byte is below 33, so that trimming leaves nothing.
bool TrimsToEmpty(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<Byte>(c) < 33; });
}

void NulToBlank(std::string& s) {
    char* p = s.data();
    char* const e = p + s.size();
    while (p < e) {
        void* hit = std::memchr(p, 0, static_cast<std::size_t>(e - p));
        if (!hit) break;
        p = static_cast<char*>(hit);
        *p++ = ' ';
    }
}

inline Byte* PutUtf8(Byte* o, std::uint32_t cp) {
    if (cp < 0x80) {
        *o++ = static_cast<Byte>(cp);
    } else if (cp < 0x800) {
        *o++ = static_cast<Byte>(0xC0 | (cp >> 6));
        *o++ = static_cast<Byte>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = static_cast<Byte>(0xE0 | (cp >> 12));
        *o++ = static_cast<Byte>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<Byte>(0x80 | (cp & 0x3F));
    } else {
        *o++ = static_cast<Byte>(0xF0 | (cp >> 18));
        *o++ = static_cast<Byte>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<Byte>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<Byte>(0x80 | (cp & 0x3F));
    }
    return o;
}

// UTF-16 to UTF-8. A surrogate without its partner becomes U+FFFD; an odd
// last byte is not a code unit and is dropped.
std::string Utf16ToUtf8(std::string_view s, bool bigEndian) {
    const auto* p = reinterpret_cast<const Byte*>(s.data());
    const std::size_t units = s.size() / 2;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const Byte a = p[2 * i], b = p[2 * i + 1];
        return bigEndian ? (std::uint32_t{a} << 8 | b) : (std::uint32_t{b} << 8 | a);
    };
    std::string out(units * 3, '\0');  // no unit takes more than 3 bytes
    Byte* o = reinterpret_cast<Byte*>(out.data());
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u <= 0xDBFF && i + 1 < units) {
                const std::uint32_t low = unit(i + 1);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                    o = PutUtf8(o, u);
                    continue;
                }
            }
            u = 0xFFFD;
        }
        o = PutUtf8(o, u);
    }
    out.resize(static_cast<std::size_t>(reinterpret_cast<char*>(o) - out.data()));
    return out;
}

// Windows-1252 bytes 80-9F; the five undefined ones map to the C1 control
// of the same number, as the Windows converter does.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct Utf8Seq {
    Byte len;
    Byte bytes[3];
};

constexpr std::array<Utf8Seq, 128> MakeCp1252Table() {
    std::array<Utf8Seq, 128> t{};
    for (int i = 0; i < 128; ++i) {
        const std::uint32_t cp = i < 32 ? kCp1252High[i] : static_cast<std::uint32_t>(0x80 + i);
        Utf8Seq q{};
        if (cp < 0x800) {
            q.len = 2;
            q.bytes[0] = static_cast<Byte>(0xC0 | (cp >> 6));
            q.bytes[1] = static_cast<Byte>(0x80 | (cp & 0x3F));
        } else {
            q.len = 3;
            q.bytes[0] = static_cast<Byte>(0xE0 | (cp >> 12));
            q.bytes[1] = static_cast<Byte>(0x80 | ((cp >> 6) & 0x3F));
            q.bytes[2] = static_cast<Byte>(0x80 | (cp & 0x3F));
        }
        t[i] = q;
    }
    return t;
}

constexpr std::array<Utf8Seq, 128> kCp1252 = MakeCp1252Table();

std::size_t CountHighBytes(const Byte* p, const Byte* e) {
    std::size_t n = 0;
    for (; e - p >= 8; p += 8) n += static_cast<std::size_t>(__builtin_popcountll(Load64(p) & kHighBits));
    for (; p < e; ++p) n += *p >> 7;
    return n;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int DetectBom(std::string_view s) {
    const auto* b = reinterpret_cast<const Byte*>(s.data());
    const std::size_t n = s.size();
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return 0;
    if (n >= 4 && b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) return 3;
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) return 4;
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return 1;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return 2;
    return 5;
}

bool IsAsciiText(std::string_view s) {
    const auto* p = reinterpret_cast<const Byte*>(s.data());
    return SkipAscii(p, p + s.size()) == p + s.size();
}

bool IsValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const Byte*>(s.data());
    const Byte* const e = p + s.size();
    p = SkipAscii(p, e);
    if (p == e) return false;  // plain ASCII is not taken for UTF-8
    return WellFormedFrom<false>(p, e);
}

// IsValidUtf8 of StripBom of the text, computed without building the
// stripped copy.
bool IsUtf8Text(std::string_view s) {
    const auto* p = reinterpret_cast<const Byte*>(s.data());
    const Byte* const e = p + s.size();

    // The leading mark is looked for in the text without its EF BB BF
    // triples: gather its first four bytes and where each one ends.
    Byte head[4];
    const Byte* after[4];
    std::size_t got = 0;
    for (const Byte* q = p; got < 4;) {
        while (IsFeffAt(q, e)) q += 3;
        if (q == e) break;
        head[got] = *q++;
        after[got++] = q;
    }
    if (const int mark = LeadingMarkLength(head, got); mark > 0) p = after[mark - 1];

    // Skip the leading ASCII together with removed triples.
    for (;;) {
        p = SkipAscii(p, e);
        if (p == e) return false;
        if (!IsFeffAt(p, e)) break;
        p += 3;
    }
    return WellFormedFrom<true>(p, e);
}

bool HasUtf16Bom(std::string_view s) {
    const int kind = DetectBom(s);
    return kind == 1 || kind == 2;
}

bool HasBomToStrip(std::string_view s) {
    // With no EF BB BF anywhere, StripBom looks at the leading mark alone.
    return FindFeff(s, 0) != std::string::npos ||
           LeadingMarkLength(reinterpret_cast<const Byte*>(s.data()), s.size()) > 0;
}

void StripBom(std::string& s) {
    // Every EF BB BF goes, in one left-to-right pass.
    if (std::size_t hit = FindFeff(s, 0); hit != std::string::npos) {
        std::size_t write = hit;
        std::size_t read = hit + 3;
        for (;;) {
            const std::size_t next = FindFeff(s, read);
            const std::size_t end = next == std::string::npos ? s.size() : next;
            if (end > read) std::memmove(s.data() + write, s.data() + read, end - read);
            write += end - read;
            if (next == std::string::npos) break;
            read = next + 3;
        }
        s.resize(write);
    }
    if (const int mark = LeadingMarkLength(reinterpret_cast<const Byte*>(s.data()), s.size()); mark > 0)
        s.erase(0, static_cast<std::size_t>(mark));
}

std::string Windows1252ToUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const Byte*>(s.data());
    const Byte* const e = p + s.size();
    // Each byte of 80 or above takes at most 3 bytes.
    std::string out(s.size() + 2 * CountHighBytes(p, e), '\0');
    Byte* o = reinterpret_cast<Byte*>(out.data());
    while (p < e) {
        const Byte* run = SkipAscii(p, e);
        if (run > p) {
            std::memcpy(o, p, static_cast<std::size_t>(run - p));
            o += run - p;
            p = run;
            if (p == e) break;
        }
        const Utf8Seq& q = kCp1252[*p++ - 0x80];
        o[0] = q.bytes[0];
        o[1] = q.bytes[1];
        o[2] = q.bytes[2];
        o += q.len;
    }
    out.resize(static_cast<std::size_t>(reinterpret_cast<char*>(o) - out.data()));
    return out;
}

std::string AnyTextToUtf8(std::string s) {
    std::string result;
    if (IsAsciiText(s)) {
        // Plain ASCII holds no mark and needs no conversion: only its NUL
        // bytes are replaced.
        result = std::move(s);
        NulToBlank(result);
        return result;
    }
    if (IsUtf8Text(s)) {
        StripBom(s);
        result = std::move(s);
        if (TrimsToEmpty(result)) StripBom(result);
    } else if (HasUtf16Bom(s)) {
        // The mark is converted too and goes with the U+FEFF removal below.
        result = Utf16ToUtf8(s, DetectBom(s) == 1);
        if (TrimsToEmpty(result)) {
            result = std::move(s);
            StripBom(result);
        }
    } else {
        // UTF-8 when the bytes form UTF-8 (e.g. only U+FEFF characters),
        // otherwise the legacy code page.
        if (!IsValidUtf8(s)) {
            std::string converted = Windows1252ToUtf8(s);
            if (!converted.empty()) s = std::move(converted);
        }
        StripBom(s);
        result = std::move(s);
        if (TrimsToEmpty(result)) StripBom(result);
    }
    NulToBlank(result);
    StripBom(result);
    return result;
}
