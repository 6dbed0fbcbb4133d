#pragma once
// Finding http, https, ftp and ftps URLs in free text (case ignored).

#include <string>
#include <string_view>

// The pattern both finders use.
inline constexpr std::string_view kFindUrlPattern =
    R"((http|ftp|ftps|https)://([\w_-]+(?:(?:\.[\w_-]+)+))([\w.,@?^=%&:/~+#-]*[\w@?^=%&/~+#-])?)";

// The first URL of the text as written, or empty.
std::string FindFirstUrl(std::string_view text);
// Every URL of the text as written, each followed by CR LF; empty when none.
std::string FindAllUrls(std::string_view text);
