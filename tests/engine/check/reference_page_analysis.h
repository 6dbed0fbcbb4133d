#pragma once
// The page analysis as it was before it learned to look only at title
// elements and possible meta refreshes: it builds the blank-free, upper-cased
// copy of the whole page and cleans the whole page before looking for a
// refresh. Kept as the reference that the faster analysis must agree with.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bvref {

// Every title pattern of the analysis, as its blank-free, upper-cased work text spells it.
std::vector<std::string_view> TitlePatterns();

void AnalyzePageContent(std::string_view body, std::string_view checkUrl, std::string_view finalUrl, std::string& text);
bool DetectHtmlRedirect(std::string_view body, std::string_view pageUrl);
std::string GetMetaRefreshUrl(std::string_view html, std::string_view pageUrl, std::int32_t& delay);

}  // namespace bvref
