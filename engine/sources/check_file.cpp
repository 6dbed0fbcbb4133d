#include "engine/sources/check_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/sources/source_names.h"
#include "foundation/crc32.h"
#include "foundation/file_io.h"
#include "foundation/text_encoding.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of the four hexadecimal digits at s[at], or -1.
long HexQuad(const std::string& s, std::size_t at) {
    if (at + 4 > s.size()) return -1;
    long v = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
        const int d = HexValue(s[k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

bool IsQuoteOrBackslash(char c) { return c == '"' || c == '\\'; }

// A decoded character as it goes into the text: a quote or a backslash
// keeps its backslash, so that the scanner still finds every string's end
// and every escaped pair stays one unit.
void AppendDecoded(std::string& out, char32_t c) {
    if (c == '"' || c == '\\') out += '\\';
    AppendUtf8(out, c);
}

}  // namespace

void TCheckFile::Clear() {
    FileName.clear();
    Text.clear();
    Database = std::make_unique<TSQLiteDatabase>();
}

bool TCheckFile::LoadFromFile(std::string_view sourceName) {
    if (!LoadTextFile(FileName, Text)) return false;
    if (IsChromiumSourceName(sourceName)) DecodeJsonEscapes();
    return true;
}

void TCheckFile::DecodeJsonEscapes() {
    // Decoded in place: no escape gives more bytes than it is written with
    // (the six of \uXXXX give at most four, \xHH at most two), so what is
    // written never overtakes what is still to be read, and a file of tens
    // of megabytes needs no second buffer of its size.
    std::string& s = Text;
    const std::size_t n = s.size();
    char* const d = s.data();
    std::size_t w = 0;
    std::size_t i = 0;
    bool inString = false;
    std::string unit;  // one decoded character; short, so never on the heap
    const auto put = [&](std::string_view bytes) {
        for (char b : bytes) d[w++] = b;
    };
    while (i < n) {
        // The bytes up to the next backslash stay as they are; each quote
        // among them begins or ends a string.
        const void* backslash = std::memchr(d + i, '\\', n - i);
        const std::size_t run =
            backslash == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(backslash) - d);
        if (std::count(d + i, d + run, '"') % 2 != 0) inString = !inString;
        if (w != i) std::memmove(d + w, d + i, run - i);
        w += run - i;
        i = run;
        if (i >= n) break;
        const char c = d[i];
        if (i + 1 >= n) {
            d[w++] = c;
            ++i;
            continue;
        }
        // A backslash and the byte after it are one unit, inside and outside
        // strings: a quote is escaped only after an odd run of backslashes.
        const char e = d[i + 1];
        if (!inString) {
            d[w++] = c;
            d[w++] = e;
            i += 2;
            continue;
        }
        char plain = 0;
        switch (e) {
            case '/':
                plain = '/';
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            default:
                break;
        }
        if (plain != 0) {
            d[w++] = plain;
            i += 2;
            continue;
        }
        if (e == 'x' && i + 4 <= n && !IsQuoteOrBackslash(d[i + 2]) && !IsQuoteOrBackslash(d[i + 3])) {
            // One byte from two characters; a pair that is not hexadecimal
            // gives byte 0. A quote or backslash never counts as a digit, so
            // the escape cannot swallow the end of the string.
            const std::string byte = HexPairsToStr(std::string_view(d + i + 2, 2));
            if (IsQuoteOrBackslash(byte[0])) d[w++] = '\\';
            put(byte);
            i += 4;
            continue;
        }
        if (e == 'u') {
            const long v = HexQuad(s, i + 2);
            if (v >= 0 && (v < 0xD800 || v > 0xDFFF)) {
                unit.clear();
                AppendDecoded(unit, static_cast<char32_t>(v));
                put(unit);
                i += 6;
                continue;
            }
            if (v >= 0xD800 && v <= 0xDBFF && i + 12 <= n && d[i + 6] == '\\' && d[i + 7] == 'u') {
                const long low = HexQuad(s, i + 8);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    unit.clear();
                    AppendUtf8(unit, static_cast<char32_t>(0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00)));
                    put(unit);
                    i += 12;
                    continue;
                }
            }
            // Not four hexadecimal digits, or a lone surrogate: as written.
        }
        // \" and \\ stay as written, and so does an escape JSON does not know.
        d[w++] = c;
        d[w++] = e;
        i += 2;
    }
    s.resize(w);
}

std::string UnescapeQuotesAndBackslashes(std::string_view s) {
    // Most texts hold no backslash at all.
    if (s.find('\\') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && IsQuoteOrBackslash(s[i + 1])) ++i;
        out += s[i];
    }
    return out;
}

std::string EscapeQuotesAndBackslashes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (IsQuoteOrBackslash(c)) out += '\\';
        out += c;
    }
    return out;
}
