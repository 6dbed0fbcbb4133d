#pragma once
// Simple CSS-selector matching over parsed HTML elements, used by the light
// HTML viewer to pick out parts of a page. The matching, table and hiding
// operations themselves are members of TMyHtmlParserCore.

#include <string>
#include <string_view>

class TMyHtmlElem;

// One element matched by TMyHtmlParserCore::MatchCss.
struct TMyCssMatchItem {
    std::string Text;  // readable text of the matched element
    std::string Html;  // its source, opening through closing tag
};

// Whether the element is named by a selector of the forms "tag.class",
// "tag#id" or "tag$helpid" (tag part optional). The whole normalised
// attribute is compared without regard to ASCII case, so ".a" does not
// match class "a b". Elements without class, id and help id never match.
bool ElementMatchesSelector(TMyHtmlElem& elem, std::string_view selector);
