#include "foundation/markup_cleaning.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii_case.h"

namespace {

constexpr char kMark = 8;  // bytes to delete are overwritten with this

// `word` (lower case) at s[at..], ASCII case ignored. Runs at every "<" of a
// page: only s is lowered, the word is lower case already, and the loop stays
// small enough to be inlined into the scans.
bool MatchAt(std::string_view s, std::size_t at, std::string_view word) {
    if (at > s.size() || s.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (AsciiLowerChar(s[at + k]) != word[k]) return false;
    return true;
}

bool IsBlank4(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsTagNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '!' || c == '-';
}

std::size_t NextOf(std::string_view s, std::size_t from, char c) {
    if (from >= s.size()) return std::string_view::npos;
    const void* p = std::memchr(s.data() + from, c, s.size() - from);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - s.data())
             : std::string_view::npos;
}

// "<" + a case-insensitive variant marker and its canonical form. Every
// pattern holds exactly one "<", at its start, so occurrences of different
// patterns never overlap and a single left-to-right pass gives the same text
// as one replace-all per pattern.
struct Rewrite {
    std::string_view pattern;  // lower case
    std::string_view canonical;
};
constexpr Rewrite kRewrites[] = {
    {"<[endif]-->", "<![endif]-->"},
    {"<[endif] -->", "<![endif]-->"},
    {"<![endif] -->", "<![endif]-->"},
    {"<!--[ if", "<!--[if"},
};

// Lower-cased text of s[from..to] contains `word`.
bool RangeContainsNoCase(std::string_view s, std::size_t from, std::size_t to,
                         std::string_view word) {
    if (to < from || to - from + 1 < word.size()) return false;
    for (std::size_t k = from; k + word.size() <= to + 1; ++k)
        if (MatchAt(s, k, word)) return true;
    return false;
}

}  // namespace

std::string RemoveConditionalComments(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    std::size_t pos = 0;
    std::size_t lt = NextOf(html, 0, '<');
    while (lt != std::string_view::npos) {
        out.append(html.data() + pos, lt - pos);
        pos = lt + 1;
        bool done = false;
        for (const Rewrite& r : kRewrites) {
            if (MatchAt(html, lt, r.pattern)) {
                out += r.canonical;
                pos = lt + r.pattern.size();
                done = true;
                break;
            }
        }
        if (!done) {
            out += '<';
            if (lt + 1 < html.size() && html[lt + 1] == '/') {
                // "</" loses every blank after it in one go.
                out += '/';
                pos = lt + 2;
                while (pos < html.size() && html[pos] == ' ') ++pos;
            }
        }
        lt = NextOf(html, pos, '<');
    }
    out.append(html.data() + pos, html.size() - pos);
    return out;
}

std::string RemoveScriptsAndStyles(std::string_view html, bool keepNoscript) {
    std::string buf = RemoveConditionalComments(html);
    const std::size_t n = buf.size();
    char* const b = buf.data();
    const std::string_view s(buf);

    bool insideScript = false;
    bool insideNoscript = false;
    bool insideStyle = false;
    std::size_t scriptStart = std::string::npos;
    std::size_t noscriptStart = std::string::npos;
    // The last "<" still in the text before the scan point: the start of the
    // tag that a "/>" closes.
    std::size_t lastLt = std::string::npos;
    // The last ">" seen inside a script block: a "/>" behind it closes no tag.
    std::size_t lastGt = std::string::npos;

    // Once a search for "-->" from some point found nothing, no later search
    // can find one: remember that instead of scanning the rest again.
    std::size_t noCommentEndFrom = std::string::npos;

    auto mark = [&](std::size_t from, std::size_t to) {  // inclusive
        std::memset(b + from, kMark, to - from + 1);
    };
    // Marks a block from `start` through the ">" that ends the closing tag
    // whose name ends before `nameEnd`; returns the index to scan on from.
    auto markBlock = [&](std::size_t start, std::size_t nameEnd) {
        const std::size_t gt = NextOf(s, nameEnd, '>');
        const std::size_t last = gt == std::string::npos ? n - 1 : gt;
        mark(start, last);
        return last;  // every byte up to here is a mark now
    };

    // Next "<" and ">" at or after the scan point. Text ahead of the scan
    // point is never changed, so a position found once stays right until the
    // scan passes it.
    std::size_t nextLt = NextOf(s, 0, '<');
    std::size_t nextGt = NextOf(s, 0, '>');

    std::size_t i = 0;
    while (i < n) {
        // Only "<" matters, and ">" while inside a script block.
        if (nextLt != std::string::npos && nextLt < i) nextLt = NextOf(s, i, '<');
        std::size_t next = nextLt;
        if (insideScript) {
            if (nextGt != std::string::npos && nextGt < i) nextGt = NextOf(s, i, '>');
            if (nextGt < next) next = nextGt;
        }
        if (next == std::string::npos) break;
        i = next;

        if (b[i] == '<') {
            // a. Comments (not inside style blocks).
            if (!insideStyle && i + 3 < n && b[i + 1] == '!' &&
                (b[i + 2] == '[' || (b[i + 2] == '-' && b[i + 3] == '-'))) {
                const bool conditional =
                    b[i + 2] == '[' || (i + 4 < n && b[i + 4] == '[');
                if (!conditional) {
                    std::size_t end = std::string::npos;
                    if (noCommentEndFrom == std::string::npos || i + 1 < noCommentEndFrom) {
                        end = s.find("-->", i + 1);
                        if (end == std::string::npos) noCommentEndFrom = i + 1;
                    }
                    if (end != std::string::npos) {
                        const std::size_t last = end + 2;
                        const bool keep = RangeContainsNoCase(s, i, last, "<![endif]-->") ||
                                          MatchAt(s, i, "<!--[if");
                        if (keep) {
                            // The comment stays; its last "<" is the last one seen.
                            for (std::size_t k = last + 1; k-- > i;) {
                                if (b[k] == '<') {
                                    lastLt = k;
                                    break;
                                }
                            }
                        } else {
                            mark(i, last);
                        }
                        i = last + 1;
                        continue;
                    }
                }
            }

            // c. Tags.
            lastLt = i;
            std::size_t j = i + 1;
            while (j < n && IsBlank4(b[j])) ++j;
            bool closing = false;
            if (j < n && b[j] == '/') {
                closing = true;
                ++j;
                while (j < n && IsBlank4(b[j])) ++j;
            }
            if (j < n && (b[j] == 's' || b[j] == 'S' || b[j] == 'n' || b[j] == 'N')) {
                const std::size_t nameFrom = j;
                while (j < n && IsTagNameChar(b[j])) ++j;
                const std::string_view name = s.substr(nameFrom, j - nameFrom);
                if (name.size() == 6 && MatchAt(name, 0, "script")) {
                    insideStyle = false;
                    insideNoscript = false;
                    if (!closing) {
                        insideScript = true;
                        if (scriptStart == std::string::npos) scriptStart = i;
                    } else if (scriptStart != std::string::npos) {
                        i = markBlock(scriptStart, j);
                        scriptStart = std::string::npos;
                        insideScript = false;
                    }
                } else if (!keepNoscript && name.size() == 8 && MatchAt(name, 0, "noscript")) {
                    insideStyle = false;
                    insideScript = false;
                    if (!closing) {
                        insideNoscript = true;
                        noscriptStart = i;
                    } else if (noscriptStart != std::string::npos) {
                        i = markBlock(noscriptStart, j);
                        noscriptStart = std::string::npos;
                        insideNoscript = false;
                    }
                } else if (name.size() == 5 && MatchAt(name, 0, "style")) {
                    insideStyle = !closing;
                }
            }
        } else {
            // b. A "/>" inside a script block that closes the script tag
            // itself: the last "<" starts "<script" and no ">" came since.
            if (i > 0 && b[i - 1] == '/' && lastLt != std::string::npos &&
                (lastGt == std::string::npos || lastGt < lastLt) &&
                MatchAt(s, lastLt, "<script") && scriptStart != std::string::npos) {
                mark(scriptStart, i);
                scriptStart = std::string::npos;
                insideScript = false;
            }
            lastGt = i;
        }
        ++i;
    }
    (void)insideNoscript;  // kept for symmetry with the other block flags

    buf.erase(std::remove(buf.begin(), buf.end(), kMark), buf.end());
    return buf;
}

bool MayBeginRemovedBlock(std::string_view html, std::size_t at) {
    // The same test as the tag scan of RemoveScriptsAndStyles, on text that
    // RemoveConditionalComments leaves alike at an opening tag.
    std::size_t j = at + 1;
    if (j < html.size() && html[j] == '!') return true;
    while (j < html.size() && IsBlank4(html[j])) ++j;
    const std::size_t nameFrom = j;
    while (j < html.size() && IsTagNameChar(html[j])) ++j;
    const std::string_view name = html.substr(nameFrom, j - nameFrom);
    return (name.size() == 6 && MatchAt(name, 0, "script")) || (name.size() == 8 && MatchAt(name, 0, "noscript"));
}

bool MayEndRemovedBlock(std::string_view html, std::size_t at) {
    if (at >= 1 && html[at - 1] == '/') return true;
    if (at >= 2 && html[at - 1] == '-' && html[at - 2] == '-') return true;
    // A block ends at the first ">" behind the name of its closing tag, so
    // that tag begins behind the ">" before this one. Only the text between
    // the two is searched, so that pages of many ">" stay linear.
    const std::string_view before = html.substr(0, at);
    const std::size_t gt = before.rfind('>');
    for (std::size_t lt = before.find('<', gt == std::string_view::npos ? 0 : gt + 1); lt != std::string_view::npos;
         lt = before.find('<', lt + 1)) {
        std::size_t j = lt + 1;
        while (j < at && IsBlank4(html[j])) ++j;
        if (j == at || html[j] != '/') continue;
        ++j;
        while (j < at && IsBlank4(html[j])) ++j;
        const std::size_t nameFrom = j;
        while (j < at && IsTagNameChar(html[j])) ++j;
        const std::string_view name = html.substr(nameFrom, j - nameFrom);
        if ((name.size() == 6 && MatchAt(name, 0, "script")) || (name.size() == 8 && MatchAt(name, 0, "noscript")))
            return true;
    }
    return false;
}
