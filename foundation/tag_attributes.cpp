/*
 * Reads and edits attributes in the text of HTML tags and finds such tags in whole pages. The page
 * search isolates one tag after another, with quoted ">" taken into account, and hands its text to
 * FindTagAttributeValue, which does the actual parsing; the shorter functions drop positions they
 * do not need. Editing builds on the positions: setting an attribute removes the old one first and
 * appends the new one before the tag's end. The base address and CSS searches follow the same
 * in-place style, and nothing is kept between calls.
 */
#include "foundation/tag_attributes.h"

#include <algorithm>

#include "foundation/html_entities.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_tools.h"

namespace {

// Attribute and tag names: "!", "-", digits, ":", letters, "[", "]", "_".
bool IsNameChar(char c) {
    return c == '!' || c == '-' || (c >= '0' && c <= '9') || c == ':' ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '[' || c == ']' ||
           c == '_';
}

// Every byte up to 32 (space and all control characters).
bool IsTagBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// TAB, LF, CR and space: the blanks of the page-level tag search.
bool IsPageBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithNoCase(std::string_view s, std::size_t at, std::string_view word) {
    // The length test comes first because substr throws for a start beyond the end.
    return at <= s.size() && AsciiStartsText(s.substr(at), word);
}

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
    while (i < s.size() && IsTagBlank(s[i])) ++i;
    return i;
}

std::size_t SkipName(std::string_view s, std::size_t i) {
    while (i < s.size() && IsNameChar(s[i])) ++i;
    return i;
}

// From a 0-based index to the 1-based positions that the functions report.
int Pos(std::size_t index) { return static_cast<int>(index) + 1; }

// The first occurrence of word (ASCII case ignored) at or after from, or npos.
// Searches in place: a caller's loop over the tags of a page stays linear.
std::size_t FindNoCase(std::string_view s, std::string_view word, std::size_t from) {
    if (word.empty() || from >= s.size()) return std::string_view::npos;
    // PosText counts from the start of the shortened view, so from is added back: position 3 found
    // from index 10 is index 12.
    const int at = PosText(word, s.substr(from));
    return at > 0 ? from + static_cast<std::size_t>(at - 1) : std::string_view::npos;
}

}  // namespace

// Returns the first attribute of that name that has a value. Positions are 1-based within tag and
// inclusive; attrEnd takes in the closing quote. For <a href="x"> they are nameStart 4, valueStart
// 10, valueEnd 10 and attrEnd 11. All four are 0 when nothing is found.
std::string FindTagAttributeValue(std::string_view tag, std::string_view name,
                                  int& nameStart, int& attrEnd, int& valueStart,
                                  int& valueEnd) {
    nameStart = attrEnd = valueStart = valueEnd = 0;
    if (tag.empty() || name.empty()) return {};
    const std::size_t n = tag.size();
    std::size_t i = tag.find('<');
    if (i == std::string_view::npos) return {};
    i = SkipBlanks(tag, i + 1);
    i = SkipName(tag, i);  // the tag's own name
    i = SkipBlanks(tag, i);

    while (i < n && tag[i] != '>') {
        i = SkipBlanks(tag, i);
        const std::size_t nameFrom = i;
        i = SkipName(tag, i);
        const std::string_view attr = tag.substr(nameFrom, i - nameFrom);

        if (!attr.empty() && AsciiSameText(attr, name)) {
            i = SkipBlanks(tag, i);
            // The name is already behind i, so the loop moves on, and a later attribute of the
            // same name with a value can still be found.
            if (i >= n || tag[i] != '=') continue;  // no value: does not count
            nameStart = Pos(nameFrom);
            i = SkipBlanks(tag, i + 1);
            std::string value;
            if (i < n && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i];
                const std::size_t from = i + 1;
                std::size_t close = tag.find(quote, from);
                if (close == std::string_view::npos) {
                    // Without a closing quote the value takes all remaining text, and both end
                    // positions are the last byte of tag.
                    value = std::string(tag.substr(from));
                    attrEnd = Pos(n - 1);
                    valueEnd = Pos(n - 1);
                } else {
                    value = std::string(tag.substr(from, close - from));
                    attrEnd = Pos(close);
                    valueEnd = Pos(close) - 1;
                }
                valueStart = Pos(from);
            } else {
                // An unquoted value ends at a blank or ">". A "/" belongs to it, so href=sub/
                // keeps its slash.
                const std::size_t from = i;
                while (i < n && !IsTagBlank(tag[i]) && tag[i] != '>') ++i;
                value = std::string(tag.substr(from, i - from));
                valueStart = Pos(from);
                // The last byte of the value; for an empty value the last
                // byte read ("=" or a blank after it).
                attrEnd = static_cast<int>(i);
                // i is the 0-based index just behind the value, which is the same number as the
                // 1-based position of its last byte; hence no Pos here.
                valueEnd = static_cast<int>(i);
            }
            // Done after the positions are set: they describe the raw bytes in tag, so the
            // returned value can be shorter than that range.
            if (value.find_first_of("\t\n\r") != std::string::npos) value = RemoveTabsAndBreaks(value);
            // nameStart and attrEnd stay set, which lets a caller tell an empty attribute from a
            // missing one.
            if (value.empty()) valueStart = valueEnd = 0;
            return value;
        }

        i = SkipBlanks(tag, i);
        // The value of any other attribute is skipped as a whole, so that in title="href=x" the
        // quoted text is not read as an attribute.
        if (i < n && tag[i] == '=') {
            i = SkipBlanks(tag, i + 1);
            if (i < n && (tag[i] == '"' || tag[i] == '\'')) {
                const std::size_t close = tag.find(tag[i], i + 1);
                i = close == std::string_view::npos ? n : close + 1;
            } else {
                while (i < n && !IsTagBlank(tag[i])) ++i;
            }
        } else {
            while (i < n && !IsNameChar(tag[i])) ++i;
        }
    }
    return {};
}

// An empty result means a missing attribute or an empty value; FindTagAttributeValue can tell them
// apart.
std::string GetTagAttribute(std::string_view tag, std::string_view name) {
    int a = 0, b = 0, c = 0, d = 0;
    return FindTagAttributeValue(tag, name, a, b, c, d);
}

// Erases from the name to the closing quote and leaves the blanks around it: <a href="x"> becomes
// <a >. An attribute without a value is not found and therefore stays.
std::string RemoveTagAttribute(std::string_view tag, std::string_view name) {
    int nameStart = 0, attrEnd = 0, valueStart = 0, valueEnd = 0;
    FindTagAttributeValue(tag, name, nameStart, attrEnd, valueStart, valueEnd);
    if (nameStart <= 0 || attrEnd < nameStart) return std::string(tag);
    std::string out(tag);
    out.erase(static_cast<std::size_t>(nameStart - 1),
              static_cast<std::size_t>(attrEnd - nameStart + 1));
    return out;
}

// The attribute moves to the end of the tag whether it existed or not: setting href to y in <a
// href="x"> gives <a  href="y">, with two blanks, as the old one stays. Text behind the end marker
// is not copied.
std::string SetTagAttribute(std::string_view tag, std::string_view name,
                            std::string_view value) {
    std::string t = RemoveTagAttribute(tag, name);
    std::string_view endMarker = ">";
    std::size_t cut = t.find("/>");
    if (cut != std::string::npos) {
        endMarker = "/>";
        // cut stays valid, because it is where the first "/>" starts and nothing in front of it
        // changes.
        t = StrReplaceAll(t, "/>", ">", false);
    } else {
        cut = t.find('>');
    }
    if (cut == std::string::npos) return t;
    std::string out = t.substr(0, cut);
    // The 6 covers the blank, "=", two quotes and an end marker of up to two bytes.
    out.reserve(out.size() + name.size() + value.size() + 6);
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
    out += endMarker;
    return out;
}

// Finds the first tag of that name that has the attribute with a value. tagStart and tagEnd are
// positions in page, the other four count within the tag: in the page, the name is at tagStart +
// nameStart - 1. All are 0 when nothing is found.
std::string FindTagAttribute(std::string_view page, std::string_view tagName,
                             std::string_view attrName, int& tagStart, int& tagEnd,
                             int& nameStart, int& attrEnd, int& valueStart,
                             int& valueEnd) {
    tagStart = tagEnd = nameStart = attrEnd = valueStart = valueEnd = 0;
    if (page.empty() || tagName.empty() || attrName.empty()) return {};

    std::string tagUp = AsciiUpperCase(tagName);
    // Callers may pass "BASE" or "<BASE"; both search for the same text.
    if (tagUp.front() != '<') tagUp.insert(tagUp.begin(), '<');
    // The page is searched in place, never copied: callers walk a page's
    // tags with one call per tag, and a whole-page copy (or scan) per call
    // made that quadratic.
    const std::string_view up = page;
    if (FindNoCase(up, tagUp, 0) == std::string_view::npos) return {};

    const std::size_t n = up.size();
    // Where the last search for a closing quote of each kind found none:
    // later searches for it cannot find one either.
    std::size_t noDoubleFrom = std::string::npos;
    std::size_t noSingleFrom = std::string::npos;
    std::size_t from = 0;
    while (from < n) {
        const std::size_t at = FindNoCase(up, tagUp, from);
        if (at == std::string::npos) break;
        const std::size_t behind = at + tagUp.size();
        // The name must end here, at a blank or at the end of the page.
        if (behind < n && !IsPageBlank(up[behind])) {
            from = at + 1;  // "<BASEFONT" or "<BASE>": not this tag
            continue;
        }

        // The first ">" that is not inside a quoted value.
        std::size_t end = n - 1;
        // A quote opens a value only when the last byte other than a blank was "=". The apostrophe
        // in alt=it's therefore does not hide the ">" behind it.
        char lastNonBlank = 0;
        for (std::size_t j = behind; j < n; ++j) {
            const char c = up[j];
            if (c == '>') {
                end = j;
                break;
            }
            if ((c == '"' || c == '\'') && lastNonBlank == '=') {
                std::size_t& none = c == '"' ? noDoubleFrom : noSingleFrom;
                std::size_t close = std::string::npos;
                // A search starting at or behind a failed start must fail too; skipping it avoids
                // running to the end of the page again for every tag.
                if (none == std::string::npos || j + 1 < none) {
                    close = up.find(c, j + 1);
                    if (close == std::string::npos) none = j + 1;
                }
                if (close == std::string::npos) {
                    // With no closing quote the tag ends at the next ">", so one missing quote
                    // does not swallow the rest of the page.
                    const std::size_t gt = up.find('>', j + 1);
                    end = gt == std::string::npos ? n - 1 : gt;
                    break;
                }
                j = close;
                // Remembering the quote instead of "=" keeps a further quote right behind it from
                // opening a value.
                lastNonBlank = c;
                continue;
            }
            if (!IsPageBlank(c)) lastNonBlank = c;
        }

        const std::string_view tagText = page.substr(at, end - at + 1);
        int ns = 0, ae = 0, vs = 0, ve = 0;
        std::string value = FindTagAttributeValue(tagText, attrName, ns, ae, vs, ve);
        // Tests the positions and not the value, so href="" counts as found and ends the search
        // with an empty result.
        if (ns > 0 && ae > ns) {
            tagStart = Pos(at);
            tagEnd = Pos(end);
            nameStart = ns;
            attrEnd = ae;
            valueStart = vs;
            valueEnd = ve;
            return value;
        }
        // Goes on behind the whole tag, so text inside its quoted values is not taken for a tag.
        from = end + 1;
    }
    return {};
}

std::string FindTagAttribute(std::string_view page, std::string_view tagName,
                             std::string_view attrName, int& tagStart, int& tagEnd) {
    int a = 0, b = 0, c = 0, d = 0;
    return FindTagAttribute(page, tagName, attrName, tagStart, tagEnd, a, b, c, d);
}

std::string FindPageTagAttribute(std::string_view page, std::string_view tagName,
                                 std::string_view attrName) {
    int s = 0, e = 0;
    return FindTagAttribute(page, tagName, attrName, s, e);
}

std::string GetFirstTagAttribute(std::string_view html, std::string_view tagStart,
                                 std::string_view attrName) {
    return FindPageTagAttribute(html, tagStart, attrName);
}

// Returns the directory that the page's BASE tag names, or an empty text without one; the page
// itself is not changed. Entities are decoded before backslashes are turned and blanks trimmed, so
// characters written as entities get the same treatment.
std::string ApplyBaseHref(std::string_view page) {
    std::string href = DecodeAttributeValue(FindPageTagAttribute(page, "<BASE", "HREF"));
    std::replace(href.begin(), href.end(), '\\', '/');
    href = TrimText(href);
    if (href.empty() || href == "/") return href;
    // Only an absolute address has the parts NormalizeUrl rebuilds; a
    // relative one ("sub/") would come back as "://b/" and take every link of
    // the page with it. Links resolve it against the page instead.
    if (!CrackUrl(href).sScheme.empty()) href = NormalizeUrl(href);
    // A base that names a file stands for the directory holding it, so the file name is cut off.
    if (UrlHasFileName(href)) href = ExtractUrlDir(href);
    return href;
}

// Reports the first "@import" or "url(" as a 1-based position and a length that ends before the
// "(" or whatever else follows; both are -1 when there is none. "@import url(x)" gives 1 and 11,
// and "a{b:url (x)}" gives 5 and 4.
void FindCssImportOrUrl(std::string_view css, int& position, int& length) {
    position = -1;
    length = -1;
    const std::size_t n = css.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = css[i];
        if (c == '@') {
            if (StartsWithNoCase(css, i + 1, "import")) {
                // Behind "@" and the six letters of "import".
                std::size_t j = i + 7;
                while (j < n && IsPageBlank(css[j])) ++j;
                // A following "url" is included in the length unless a letter comes after it, as
                // in "urls".
                if (StartsWithNoCase(css, j, "url") && (j + 3 >= n || !IsLetter(css[j + 3])))
                    j += 3;
                position = Pos(i);
                length = static_cast<int>(j - i);
                return;
            }
            // Skips the byte behind "@" as well, so "@url(" is not reported as a "url(".
            i += 2;
            continue;
        }
        // Letters on either side make it part of a longer word, such as "curl(".
        if ((c == 'u' || c == 'U') && StartsWithNoCase(css, i, "url") &&
            (i == 0 || !IsLetter(css[i - 1])) && (i + 3 >= n || !IsLetter(css[i + 3]))) {
            std::size_t j = i + 3;
            while (j < n && IsPageBlank(css[j])) ++j;
            // Without the "(" it is an ordinary word, and the search goes on with the next byte.
            if (j < n && css[j] == '(') {
                position = Pos(i);
                length = static_cast<int>(j - i);
                return;
            }
        }
        ++i;
    }
}
