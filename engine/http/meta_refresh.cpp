#include "engine/http/meta_refresh.h"

#include <algorithm>
#include <cstdint>

#include "engine/http/idn_encoding.h"
#include "foundation/html_entities.h"
#include "foundation/markup_cleaning.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"
#include "foundation/url_tools.h"

namespace {

// The text cut before the first occurrence of c, trimmed.
std::string CutBefore(std::string_view s, char c) {
    const std::size_t p = s.find(c);
    return TrimText(p == std::string_view::npos ? s : s.substr(0, p));
}

}  // namespace

std::string GetMetaRefreshUrl(std::string_view html, std::string_view pageUrl,
                              std::int32_t& delay) {
    delay = 0;
    const std::string page = RemoveScriptsAndStyles(html, false);
    const std::string base = ApplyBaseHref(page);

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
                    text = CutBefore(CutBefore(text, '>'), '<');
                    std::string target = ResolveLinkUrl(base, pageUrl, text);
                    target = RemoveUrlAnchor(target);
                    target = DecodeBasicEntities(DecodeHtmlEntities(target, true, true));
                    return IdnEncodeUrl(target);
                }
            }
        }
        // Look further on, behind the end of this tag.
        rest.remove_prefix(std::min(rest.size(), static_cast<std::size_t>(tagEnd)));
        equiv = FindTagAttribute(rest, "<META", "HTTP-EQUIV", tagStart, tagEnd);
    }
    return {};
}
