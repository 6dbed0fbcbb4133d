#include "engine/http/meta_refresh.h"

#include <algorithm>
#include <cstdint>

#include "engine/http/idn_encoding.h"
#include "foundation/byte_scan.h"
#include "foundation/html_entities.h"
#include "foundation/markup_cleaning.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"
#include "foundation/url_tools.h"

namespace {

// Between the letters of a "refresh" that turns into an HTTP-EQUIV value:
// TAB, LF and CR, which values lose, and byte 8, which the removal of
// scripts and comments takes out of the whole page.
bool IsRefreshGap(char c) { return c == '\t' || c == '\n' || c == '\r' || c == 8; }

bool IsLetter(char c, char lower) { return c == lower || c == lower - 32; }

// Indexes of the first and last letter of a "refresh" (ASCII case ignored,
// gap bytes between its letters) whose "f" is at s[f].
bool RefreshAround(std::string_view s, std::size_t f, std::size_t& first, std::size_t& last) {
    std::size_t i = f;
    for (const char want : {'e', 'r'}) {
        do {
            if (i == 0) return false;
            --i;
        } while (IsRefreshGap(s[i]));
        if (!IsLetter(s[i], want)) return false;
    }
    first = i;
    i = f;
    for (const char want : {'r', 'e', 's', 'h'}) {
        do {
            if (++i >= s.size()) return false;
        } while (IsRefreshGap(s[i]));
        if (!IsLetter(s[i], want)) return false;
    }
    last = i;
    return true;
}

// Whether s[first..last] can be a whole attribute value once scripts and
// comments are removed. A value stands behind "=" and blanks or behind a
// quote and TAB, LF or CR, and ends at a blank, a quote, ">" or the end of
// the page. A removed block in between leaves its ">" before and its "<"
// behind the word; byte 8 goes anyway.
bool MayBeValue(std::string_view s, std::size_t first, std::size_t last) {
    std::size_t i = first;
    do {
        if (i == 0) return false;
        --i;
    } while (static_cast<unsigned char>(s[i]) <= 32);
    const char before = s[i];
    if (before != '=' && before != '"' && before != '\'' && !(before == '>' && MayEndRemovedBlock(s, i))) return false;
    i = last + 1;
    while (i < s.size() && s[i] == 8) ++i;
    if (i == s.size()) return true;
    const char after = s[i];
    return static_cast<unsigned char>(after) <= 32 || after == '"' || after == '\'' || after == '>' ||
           (after == '<' && MayBeginRemovedBlock(s, i));
}

// A removed block that begins inside a word joins its two parts: whether a
// block may begin behind the start of a "refresh" (its last letter before
// the "<", gap bytes aside, is one of r, e, f and s).
bool MayJoinRefresh(std::string_view s, std::size_t lt) {
    std::size_t i = lt;
    do {
        if (i == 0) return false;
        --i;
    } while (IsRefreshGap(s[i]));
    const char c = static_cast<char>(s[i] | 0x20);
    return (c == 'r' || c == 'e' || c == 'f' || c == 's') && MayBeginRemovedBlock(s, lt);
}

// The text cut before the first occurrence of c, trimmed.
std::string CutBefore(std::string_view s, char c) {
    const std::size_t p = s.find(c);
    return TrimText(p == std::string_view::npos ? s : s.substr(0, p));
}

}  // namespace

std::string GetMetaRefreshUrl(std::string_view html, std::string_view pageUrl,
                              std::int32_t& delay) {
    delay = 0;
    if (!MayHoldMetaRefresh(html)) return {};
    const std::string page = RemoveScriptsAndStyles(html, false);

    // Each search goes on behind the tag seen last (positions are relative
    // to rest): searching the whole page again each time made pages with
    // thousands of refresh tags without a URL take quadratic time.
    std::string_view rest = page;
    int tagStart = 0;
    int tagEnd = 0;
    std::string equiv = FindTagAttribute(rest, "<META", "HTTP-EQUIV", tagStart, tagEnd);
    while (tagStart > 0 && tagEnd >= tagStart) {
        if (AsciiLowerCase(equiv) == "refresh") {
            const std::string_view tag = rest.substr(
                static_cast<std::size_t>(tagStart - 1), static_cast<std::size_t>(tagEnd - tagStart + 1));
            const std::string content = GetTagAttribute(tag, "CONTENT");
            const std::size_t p = AsciiUpperCase(content).find("URL=");
            if (!content.empty() && p != std::string::npos) {
                // A delay too long for 32 bits is a long delay, not none.
                const std::string_view before = std::string_view(content).substr(0, p);
                delay = KeepDigits(before).empty() ? 0 : DigitsToIntDef(before, INT32_MAX);
                std::string text = content.substr(p + 4);
                if (!text.empty()) {
                    // The markup cut off first, then the address read as a
                    // browser reads the attribute: its references once.
                    text = DecodeAttributeValue(CutBefore(CutBefore(text, '>'), '<'));
                    const std::string target = ResolveLinkUrl(ApplyBaseHref(page), pageUrl, text);
                    return IdnEncodeUrl(RemoveUrlAnchor(target));
                }
            }
        }
        // Look further on, behind the end of this tag.
        rest.remove_prefix(std::min(rest.size(), static_cast<std::size_t>(tagEnd)));
        equiv = FindTagAttribute(rest, "<META", "HTTP-EQUIV", tagStart, tagEnd);
    }
    return {};
}

bool IsMetaRefreshPlace(std::string_view html, std::size_t i) {
    if (html[i] == '<') return MayJoinRefresh(html, i);
    std::size_t first = 0;
    std::size_t last = 0;
    return IsLetter(html[i], 'f') && RefreshAround(html, i, first, last) && MayBeValue(html, first, last);
}

bool MayHoldMetaRefresh(std::string_view html) {
    return AnyPlaceWhere(html, 1, 1, MarkMetaRefreshPlaces,
                         [html](std::size_t i) { return IsMetaRefreshPlace(html, i); });
}
