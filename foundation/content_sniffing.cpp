#include "foundation/content_sniffing.h"

#include <string>

#include "foundation/file_type_sniffing.h"
#include "foundation/string_routines.h"
#include "foundation/text_encoding.h"
#include "platform/ascii_case.h"

namespace {

// The text as StripBom leaves it, for TrimView() to look at: the text itself
// when there is nothing to strip, which is nearly always, else a stripped
// copy kept in `copy`. A page is not copied to be looked at.
std::string_view BomStripped(std::string_view s, std::string& copy) {
    if (!HasBomToStrip(s)) return s;
    copy.assign(s);
    StripBom(copy);
    return copy;
}

// Contains `word` (lower case), ASCII case ignored. The words looked for are
// ASCII, and lowering never maps other bytes onto ASCII, so this is the same
// as searching a lower-cased copy.
bool ContainsNoCase(std::string_view s, std::string_view word) {
    if (word.empty()) return true;
    const char first = word[0];
    const char upperFirst = AsciiUpperChar(first);
    for (std::size_t i = 0; i + word.size() <= s.size(); ++i) {
        if (s[i] != first && s[i] != upperFirst) continue;
        std::size_t k = 1;
        while (k < word.size() && AsciiLowerChar(s[i + k]) == word[k]) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

}  // namespace

bool LooksLikeHtml(std::string_view s) {
    if (!SniffFileType(s).empty()) return false;
    std::string copy;
    const std::string_view t = TrimView(BomStripped(s, copy));
    const bool marker = ContainsNoCase(t, "<!doctype") || ContainsNoCase(t, "<html") ||
                        ContainsNoCase(t, "<head") || ContainsNoCase(t, "<body");
    return marker && t.find('>') != std::string_view::npos;
}

bool LooksLikeJavaScript(std::string_view s) {
    if (!SniffFileType(s).empty()) return false;
    std::string copy;
    const std::string_view t = TrimView(BomStripped(s, copy));
    if (!t.empty() && t.front() == '<' && t.back() == '>') return false;
    return t.find('{') != std::string_view::npos && t.find('}') != std::string_view::npos &&
           ContainsNoCase(t, "function");
}

bool GetBodyTextKind(std::string_view s) {
    if (!SniffFileType(s).empty()) return false;
    const std::string_view t = TrimView(s);
    return !t.empty() && t.front() == '{' && t.back() == '}' &&
           t.find('"') != std::string_view::npos && t.find(':') != std::string_view::npos;
}

bool LooksLikeSvg(std::string_view s) {
    const std::string_view t = TrimView(s);
    const bool start = AsciiStartsText(t, "<svg") || (AsciiStartsText(t, "<?xml") && ContainsNoCase(t, "<svg"));
    return start && ContainsNoCase(t, "</svg");
}

bool IsWebPData(std::string_view data) { return SniffFileType(data) == ".webp"; }
