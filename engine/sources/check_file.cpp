#include "engine/sources/check_file.h"

#include <cstddef>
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
    const std::string& s = Text;
    const std::size_t n = s.size();
    std::string out;
    out.reserve(n);
    bool inString = false;
    std::size_t i = 0;
    while (i < n) {
        const char c = s[i];
        if (c == '"') {
            inString = !inString;
            out += c;
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        // A backslash and the byte after it are one unit, inside and outside
        // strings: a quote is escaped only after an odd run of backslashes.
        const char e = s[i + 1];
        if (!inString) {
            out.append(s, i, 2);
            i += 2;
            continue;
        }
        switch (e) {
            case '/':
                out += '/';
                i += 2;
                continue;
            case 'b':
                out += '\b';
                i += 2;
                continue;
            case 'f':
                out += '\f';
                i += 2;
                continue;
            case 'n':
                out += '\n';
                i += 2;
                continue;
            case 'r':
                out += '\r';
                i += 2;
                continue;
            case 't':
                out += '\t';
                i += 2;
                continue;
            default:
                break;
        }
        if (e == 'x' && i + 4 <= n && s[i + 2] != '"' && s[i + 2] != '\\' && s[i + 3] != '"' && s[i + 3] != '\\') {
            // One byte from two characters; a pair that is not hexadecimal
            // gives byte 0. A quote or backslash never counts as a digit, so
            // the escape cannot swallow the end of the string.
            const std::string byte = HexPairsToStr(std::string_view(s).substr(i + 2, 2));
            if (byte[0] == '"' || byte[0] == '\\') out += '\\';
            out += byte;
            i += 4;
            continue;
        }
        if (e == 'u') {
            const long v = HexQuad(s, i + 2);
            if (v >= 0 && (v < 0xD800 || v > 0xDFFF)) {
                AppendDecoded(out, static_cast<char32_t>(v));
                i += 6;
                continue;
            }
            if (v >= 0xD800 && v <= 0xDBFF && i + 12 <= n && s[i + 6] == '\\' && s[i + 7] == 'u') {
                const long low = HexQuad(s, i + 8);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    AppendUtf8(out, static_cast<char32_t>(0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00)));
                    i += 12;
                    continue;
                }
            }
            // Not four hexadecimal digits, or a lone surrogate: as written.
        }
        // \" and \\ stay as written, and so does an escape JSON does not know.
        out.append(s, i, 2);
        i += 2;
    }
    Text = std::move(out);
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
