#include "foundation/html_entities.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "foundation/crc32.h"
#include "foundation/regex_functions.h"
#include "foundation/string_routines.h"
#include "foundation/text_encoding.h"
#include "platform/ascii_case.h"

namespace {

struct NamedEntity {
    std::string_view name;
    char32_t code;
};

// Sorted by name (byte order) for the binary search below.
constexpr std::array<NamedEntity, 120> kNamedEntities = {{
    {"AElig", 0xC6},   {"Aacute", 0xC1},  {"Acirc", 0xC2},   {"Agrave", 0xC0},
    {"Aring", 0xC5},   {"Atilde", 0xC3},  {"Auml", 0xC4},    {"Ccedil", 0xC7},
    {"ETH", 0xD0},     {"Eacute", 0xC9},  {"Ecirc", 0xCA},   {"Egrave", 0xC8},
    {"Euml", 0xCB},    {"Iacute", 0xCD},  {"Icirc", 0xCE},   {"Igrave", 0xCC},
    {"Iuml", 0xCF},    {"Ntilde", 0xD1},  {"OElig", 0x152},  {"Oacute", 0xD3},
    {"Ocirc", 0xD4},   {"Ograve", 0xD2},  {"Oslash", 0xD8},  {"Otilde", 0xD5},
    {"Ouml", 0xD6},    {"THORN", 0xDE},   {"Uacute", 0xDA},  {"Ucirc", 0xDB},
    {"Ugrave", 0xD9},  {"Uuml", 0xDC},    {"Yacute", 0xDD},  {"Yuml", 0x178},
    {"aacute", 0xE1},  {"acirc", 0xE2},   {"acute", 0xB4},   {"aelig", 0xE6},
    {"agrave", 0xE0},  {"apos", 0x27},    {"aring", 0xE5},   {"atilde", 0xE3},
    {"auml", 0xE4},    {"bdquo", 0x201E}, {"brvbar", 0xA6},  {"bull", 0x2022},
    {"ccedil", 0xE7},  {"cedil", 0xB8},   {"cent", 0xA2},    {"copy", 0xA9},
    {"curren", 0xA4},  {"deg", 0xB0},     {"divide", 0xF7},  {"eacute", 0xE9},
    {"ecirc", 0xEA},   {"egrave", 0xE8},  {"eth", 0xF0},     {"euml", 0xEB},
    {"euro", 0x20AC},  {"frac12", 0xBD},  {"frac14", 0xBC},  {"frac34", 0xBE},
    {"ge", 0x2265},    {"hellip", 0x2026}, {"iacute", 0xED}, {"icirc", 0xEE},
    {"iexcl", 0xA1},   {"igrave", 0xEC},  {"iquest", 0xBF},  {"iuml", 0xEF},
    {"laquo", 0xAB},   {"larr", 0x2190},  {"ldquo", 0x201C},  {"le", 0x2264},
    {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"macr", 0xAF},   {"mdash", 0x2014},
    {"micro", 0xB5},   {"middot", 0xB7},  {"ndash", 0x2013}, {"not", 0xAC},
    {"ntilde", 0xF1},  {"oacute", 0xF3},  {"ocirc", 0xF4},   {"oelig", 0x153},
    {"ograve", 0xF2},  {"ordf", 0xAA},    {"ordm", 0xBA},    {"oslash", 0xF8},
    {"otilde", 0xF5},  {"ouml", 0xF6},    {"para", 0xB6},    {"plusmn", 0xB1},
    {"pound", 0xA3},   {"raquo", 0xBB},   {"rarr", 0x2192},  {"rdquo", 0x201D},
    {"reg", 0xAE},     {"rsaquo", 0x203A}, {"rsquo", 0x2019}, {"sbquo", 0x201A},
    {"sect", 0xA7},    {"shy", 0xAD},     {"starf", 0x2605}, {"sup1", 0xB9},
    {"sup2", 0xB2},    {"sup3", 0xB3},    {"szlig", 0xDF},   {"thinsp", 0x20},
    {"thorn", 0xFE},   {"times", 0xD7},   {"trade", 0x2122}, {"uacute", 0xFA},
    {"uarr", 0x2191},  {"ucirc", 0xFB},   {"ugrave", 0xF9},  {"uml", 0xA8},
    {"uuml", 0xFC},    {"yacute", 0xFD},  {"yen", 0xA5},     {"yuml", 0xFF},
}};

constexpr bool IsSortedByName() {
    for (std::size_t i = 1; i < kNamedEntities.size(); ++i)
        if (!(kNamedEntities[i - 1].name < kNamedEntities[i].name)) return false;
    return true;
}
static_assert(IsSortedByName(), "entity table must stay sorted");

constexpr std::size_t kLongestName = 6;

// What a numeric reference of 0x80..0x9F stands for: the Windows-1252
// meaning of the byte, as the HTML standard replaces it (0 = none, the
// reference is its own code point).
constexpr std::array<char16_t, 32> kC1Replacements = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128-135
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 136-143
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144-151
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 152-159
};

// Page texts map only 130..159 and leave 142 (Z with caron) and 158 (z
// with caron) as their own code points.
char16_t PageTextC1Replacement(std::int64_t v) {
    if (v < 130 || v > 159 || v == 142 || v == 158) return 0;
    return kC1Replacements[static_cast<std::size_t>(v - 128)];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The name between "&" at `amp` and the next ";" when it is short enough to
// be a table name; empty otherwise.
std::string_view NameAt(std::string_view s, std::size_t amp) {
    const std::size_t from = amp + 1;
    const std::size_t limit = std::min(s.size(), from + kLongestName + 1);
    for (std::size_t j = from; j < limit; ++j) {
        if (s[j] == ';') return s.substr(from, j - from);
    }
    return {};
}

const NamedEntity* FindNamed(std::string_view name) {
    if (name.empty()) return nullptr;
    const auto it = std::lower_bound(
        kNamedEntities.begin(), kNamedEntities.end(), name,
        [](const NamedEntity& e, std::string_view n) { return e.name < n; });
    if (it == kNamedEntities.end() || it->name != name) return nullptr;
    return &*it;
}

// Hexadecimal digits to their value; the digits are checked beforehand, the
// guard only keeps a conversion error from ever leaving the decoder.
std::int64_t HexValue(std::string_view digits) {
    if (digits.empty()) return 0;
    try {
        return HexStrToInt(digits);
    } catch (const std::exception&) {
        return -1;
    }
}

// Reads a numeric reference "&#..." whose "&" is at `amp`. Returns the value
// (-1 when invalid) and sets `last` to the index of the last byte read. A
// text that ends inside the reference, before its ";" and before the
// longest digit run, leaves it invalid, as a blank behind the digits would.
std::int64_t ReadNumericReference(std::string_view s, std::size_t amp, std::size_t& last) {
    std::size_t j = amp + 2;
    const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
    if (hex) ++j;
    const std::size_t maxBytes = hex ? 6 : 7;
    const std::size_t digitsFrom = j;
    std::size_t digitsEnd = j;
    bool ended = false;
    for (std::size_t k = 0; k < maxBytes; ++k, ++j) {
        if (j >= s.size()) return -1;
        const char c = s[j];
        if (c == ';') {
            ended = true;
            break;
        }
        if (hex ? !IsHexDigit(c) : !IsDigit(c)) return -1;
        digitsEnd = j + 1;
    }
    last = ended ? j : digitsEnd - 1;
    if (!ended && digitsEnd == digitsFrom) return -1;  // nothing read at all
    const std::string_view digits = s.substr(digitsFrom, digitsEnd - digitsFrom);
    if (hex) return HexValue(digits);
    std::int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');  // at most 7 digits
    return v;
}

// Appends the character of a numeric reference; false when it is not decoded.
bool AppendNumeric(std::string& out, std::int64_t v) {
    if (v < 32 || v == 34 || v == 38 || v == 60 || v == 62) return false;
    // Not a Unicode scalar value: leave the reference as it was written.
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    if (v == 160) {
        out += ' ';
    } else if (const char16_t c1 = PageTextC1Replacement(v); c1 != 0) {
        AppendUtf8(out, c1);
    } else if (v == 65279) {
        // The byte-order mark produces nothing.
    } else {
        AppendUtf8(out, static_cast<char32_t>(v));
    }
    return true;
}

// Runs at every "&" of a page: only s is lowered, the word is lower case already.
bool StartsWithNoCase(std::string_view s, std::size_t at, std::string_view lowerWord) {
    if (s.size() - at < lowerWord.size()) return false;
    for (std::size_t k = 0; k < lowerWord.size(); ++k)
        if (AsciiLowerChar(s[at + k]) != lowerWord[k]) return false;
    return true;
}

// The decoder behind DecodeHtmlEntities and DecodeHtmlEntitiesToEnd: a
// numeric reference is read only when at least numericRoom bytes remain
// from its "&" to the end of s.
std::string DecodeNamedAndNumeric(std::string_view s, bool spaceEntities, bool numericEntities,
                                  std::size_t numericRoom) {
    std::size_t amp = s.find('&');
    if (amp == std::string_view::npos) return std::string(s);

    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;  // first byte not yet copied
    const std::size_t n = s.size();
    while (amp != std::string_view::npos) {
        out.append(s.data() + pos, amp - pos);
        pos = amp + 1;  // default: the "&" is copied and scanning goes on

        const std::string_view name = NameAt(s, amp);
        if (const NamedEntity* e = FindNamed(name)) {
            AppendUtf8(out, e->code);
            pos = amp + name.size() + 2;
        } else if (spaceEntities && (name == "nbsp" || name == "ensp" || name == "emsp")) {
            out += ' ';
            pos = amp + name.size() + 2;
        } else if (numericEntities && amp + 1 < n && s[amp + 1] == '#' && n - amp >= numericRoom) {
            std::size_t last = amp;
            const std::int64_t v = ReadNumericReference(s, amp, last);
            if (v >= 0 && AppendNumeric(out, v))
                pos = last + 1;
            else
                out += '&';
        } else {
            out += '&';
        }
        const void* next = pos < n ? std::memchr(s.data() + pos, '&', n - pos) : nullptr;
        amp = next ? static_cast<std::size_t>(static_cast<const char*>(next) - s.data())
                   : std::string_view::npos;
    }
    out.append(s.data() + pos, n - pos);
    return out;
}

// Names an attribute value knows beside the table: the four markup
// characters as the standard spells them, its two capital legacy names, and
// the blanks as the characters they are (the table's thinsp is a plain
// blank, for drawn text).
struct AttributeName {
    std::string_view name;
    char32_t code;
    bool legacy;  // may stand without ";"
};
constexpr std::array<AttributeName, 14> kAttributeNames = {{
    {"AMP", '&', true},
    {"COPY", 0xA9, true},
    {"GT", '>', true},
    {"LT", '<', true},
    {"QUOT", '"', true},
    {"REG", 0xAE, true},
    {"amp", '&', true},
    {"emsp", 0x2003, false},
    {"ensp", 0x2002, false},
    {"gt", '>', true},
    {"lt", '<', true},
    {"nbsp", 0xA0, true},
    {"quot", '"', true},
    {"thinsp", 0x2009, false},
}};

// The character of a name an attribute value knows; legacy tells whether the
// standard lets it stand without ";": of the table, the Latin-1 names of
// HTML 4 (U+00A0..U+00FF).
bool FindAttributeName(std::string_view name, char32_t& code, bool& legacy) {
    for (const AttributeName& a : kAttributeNames) {
        if (a.name != name) continue;
        code = a.code;
        legacy = a.legacy;
        return true;
    }
    const NamedEntity* e = FindNamed(name);
    if (e == nullptr) return false;
    code = e->code;
    legacy = e->code >= 0xA0 && e->code <= 0xFF;
    return true;
}

bool IsAsciiAlphanumeric(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The code point a numeric reference of value v stands for in a document.
char32_t NumericReferenceCodePoint(std::uint32_t v) {
    if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0xFFFD;
    if (v >= 0x80 && v <= 0x9F && kC1Replacements[v - 0x80] != 0) return kC1Replacements[v - 0x80];
    return v;
}

// Reads the reference whose "&" is at amp and appends its character; returns
// the index behind it, or amp when the "&" stands for itself.
std::size_t DecodeAttributeReference(std::string_view s, std::size_t amp, std::string& out) {
    const std::size_t n = s.size();
    std::size_t j = amp + 1;
    if (j < n && s[j] == '#') {
        ++j;
        const bool hex = j < n && (s[j] == 'x' || s[j] == 'X');
        if (hex) ++j;
        const std::size_t digitsFrom = j;
        std::uint32_t v = 0;
        for (; j < n && (hex ? IsHexDigit(s[j]) : IsDigit(s[j])); ++j) {
            const char c = s[j];
            const std::uint32_t d = IsDigit(c) ? static_cast<std::uint32_t>(c - '0')
                                               : static_cast<std::uint32_t>(AsciiLowerChar(c) - 'a' + 10);
            // Past U+10FFFF the value only has to stay too large.
            v = std::min<std::uint32_t>(v * (hex ? 16 : 10) + d, 0x110000);
        }
        if (j == digitsFrom) return amp;
        if (j < n && s[j] == ';') ++j;
        AppendUtf8(out, NumericReferenceCodePoint(v));
        return j;
    }
    std::size_t end = j;
    while (end < n && end - j <= kLongestName && IsAsciiAlphanumeric(s[end])) ++end;
    char32_t code = 0;
    bool legacy = false;
    if (end < n && s[end] == ';' && FindAttributeName(s.substr(j, end - j), code, legacy)) {
        AppendUtf8(out, code);
        return end + 1;
    }
    // The longest name without ";" that the standard allows; in an attribute
    // it stays as written when "=" or a letter or digit follows it.
    for (std::size_t len = end - j; len > 0; --len) {
        if (!FindAttributeName(s.substr(j, len), code, legacy) || !legacy) continue;
        const std::size_t next = j + len;
        if (next < n && (s[next] == '=' || IsAsciiAlphanumeric(s[next]))) return amp;
        AppendUtf8(out, code);
        return next;
    }
    return amp;
}

}  // namespace

std::string DecodeHtmlEntities(std::string_view s, bool spaceEntities, bool numericEntities) {
    // The caption renderer decodes word by word and keeps a numeric
    // reference in the last eight bytes of a word as written.
    return DecodeNamedAndNumeric(s, spaceEntities, numericEntities, 9);
}

std::string DecodeHtmlEntitiesToEnd(std::string_view s) { return DecodeNamedAndNumeric(s, true, true, 0); }

std::string DecodeBasicEntities(std::string_view s) {
    std::size_t amp = s.find('&');
    if (amp == std::string_view::npos) return std::string(s);

    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    const std::size_t n = s.size();
    while (amp != std::string_view::npos) {
        out.append(s.data() + pos, amp - pos);
        pos = amp + 1;
        if (StartsWithNoCase(s, amp, "&lt;")) {
            out += '<';
            pos = amp + 4;
        } else if (StartsWithNoCase(s, amp, "&gt;")) {
            out += '>';
            pos = amp + 4;
        } else if (StartsWithNoCase(s, amp, "&amp;")) {
            out += '&';
            pos = amp + 5;
        } else if (StartsWithNoCase(s, amp, "&quot;")) {
            out += '"';
            pos = amp + 6;
        } else if (amp + 1 < n && s[amp + 1] == '#') {
            // Up to five digits, ended by ";" or by the fifth digit; after a
            // fifth digit the byte behind it is taken as the reference's end.
            int v = 0;
            std::size_t j = amp + 2;
            std::size_t digits = 0;
            bool valid = false;
            while (j < n) {
                const char c = s[j];
                if (c == ';') {
                    valid = true;
                    ++j;
                    break;
                }
                if (!IsDigit(c)) break;
                v = v * 10 + (c - '0');
                ++j;
                if (++digits == 5) {
                    valid = true;
                    if (j < n) ++j;
                    break;
                }
            }
            if (valid && (v == 60 || v == 62 || v == 38 || v == 34)) {
                out += static_cast<char>(v);
                pos = j;
            } else {
                out += '&';
            }
        } else {
            out += '&';
        }
        const void* next = pos < n ? std::memchr(s.data() + pos, '&', n - pos) : nullptr;
        amp = next ? static_cast<std::size_t>(static_cast<const char*>(next) - s.data())
                   : std::string_view::npos;
    }
    out.append(s.data() + pos, n - pos);
    return out;
}

std::string EncodeHtmlEntities(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string HtmlEscapeAndLinkify(std::string_view s) {
    static constexpr std::string_view kLt = "\x07KlammerAuf\x07";
    static constexpr std::string_view kGt = "\x07KlammerZu\x07";
    static constexpr std::string_view kUrlPattern =
        "\\b(?:(?:(?:https?|ftp|ftps|file)://|www\\.|ftp\\.)|www\\.|ftp\\.)"
        "[-A-Z0-9+&@#/%=~_|$?!:,;.]*[-A-Z0-9+&@#/%=~_|$]";
    std::string t = StrReplaceAll(s, "&lt;", kLt, true);
    t = StrReplaceAll(t, "&gt;", kGt, true);
    t = RegexReplace(t, kUrlPattern, "<a href=\"$0\">$0</a>", false);
    t = StrReplaceAll(t, kLt, "&lt;", false);
    return StrReplaceAll(t, kGt, "&gt;", false);
}

std::string DecodeAttributeValue(std::string_view s) {
    std::size_t amp = s.find('&');
    if (amp == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;  // first byte not yet copied
    while (amp != std::string_view::npos) {
        out.append(s.data() + pos, amp - pos);
        pos = DecodeAttributeReference(s, amp, out);
        if (pos == amp) out += s[pos++];
        amp = s.find('&', pos);
    }
    out.append(s.data() + pos, s.size() - pos);
    return out;
}
