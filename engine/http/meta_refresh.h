#pragma once
// The target of an HTML meta refresh, for the classification's test for pages
// that only redirect. The HTTP client itself never follows a meta refresh.

#include <cstdint>
#include <string>
#include <string_view>

// The absolute target of the first <META HTTP-EQUIV="refresh"> whose CONTENT
// has "URL=" and a URL behind it, resolved against the page's BASE HREF and
// the page URL, without its in-page anchor, entities decoded, IDN-encoded.
// Script, noscript and style blocks are not searched. delay receives the
// number before "URL=" (0 when none). Empty when no tag qualifies.
std::string GetMetaRefreshUrl(std::string_view html, std::string_view pageUrl,
                              std::int32_t& delay);

// False when GetMetaRefreshUrl can find nothing in the page, nor in the page
// without a NOFRAMES section (from "<noframes>" up to "</noframes>"): it has
// no "refresh" that can become an HTTP-EQUIV value once scripts and comments
// are removed. One quick scan instead of cleaning the whole page.
bool MayHoldMetaRefresh(std::string_view html);
