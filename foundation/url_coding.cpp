/*
 * Percent-coding works byte by byte without knowing the character encoding, so UTF-8 text is
 * escaped as its single bytes. The anchor functions share one test for where an in-page anchor
 * starts: one returns the text from that position on and the other the text before it, so the two
 * results joined give the url again. All functions return new strings and keep no state.
 */
#include "foundation/url_coding.h"

namespace {

// Gives -1 for a character that is no hexadecimal digit; UrlDecode checks for this before it
// combines two digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The text from the last "#" on when it is an in-page anchor: it holds no
// "/", "\" or "!" and the url no "?", "&", ";" or "=". npos otherwise.
std::size_t InPageAnchorPos(std::string_view url) {
    const std::size_t hash = url.rfind('#');
    if (hash == std::string_view::npos) return std::string_view::npos;
    if (url.substr(hash).find_first_of("/\\!") != std::string_view::npos) return std::string_view::npos;
    if (url.find_first_of("?&;=") != std::string_view::npos) return std::string_view::npos;
    return hash;
}

}  // namespace

std::string UrlEncode(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    for (const char ch : s) {
        // Unsigned, or a byte above 127 could give a negative index: 0xE9 gives digits 14 and 9,
        // so "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (IsAsciiAlnum(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string UrlDecode(std::string_view s, bool (*decodes)(unsigned char)) {
    if (s.find('%') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A "%" without two digits after it, as in "5%" or "%4", is copied as it stands.
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            const auto b = static_cast<unsigned char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            if (decodes == nullptr || decodes(b)) {
                out.push_back(static_cast<char>(b));
                // The loop adds the third step. A decoded byte is not read again, so "%2541" gives
                // "%41", not "A".
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string GetUrlAnchor(std::string_view url) {
    const std::size_t p = InPageAnchorPos(url);
    return p == std::string_view::npos ? std::string() : std::string(url.substr(p));
}

std::string RemoveUrlAnchor(std::string_view url) {
    const std::size_t p = InPageAnchorPos(url);
    return std::string(p == std::string_view::npos ? url : url.substr(0, p));
}

std::string RemoveUrlQuery(std::string_view url) { return std::string(url.substr(0, url.find('?'))); }
