#pragma once
// Resolving the links of a page to absolute URLs and bringing URLs into the one
// form used for comparing and storing. Pure functions.

#include <string>
#include <string_view>

// Joins a link to the scheme, host with port and directory of its page.
std::string BuildAbsoluteUrl(std::string_view link, std::string_view scheme, std::string_view hostPort,
                             std::string_view baseDir);

// The absolute, normalised form of a link found on a page; absolute links,
// data:image and mailto:/tel: links come back unchanged, an anchor into the
// page itself as the bare "#name". The link's references were decoded when
// it was read: "&amp;" here is part of the address.
std::string MakeAbsoluteUrl(std::string_view baseHref, std::string_view pageUrl, std::string_view link);

// MakeAbsoluteUrl after resolving a relative base href against the page.
std::string ResolveLinkUrl(std::string_view baseHref, std::string_view pageUrl, std::string_view link);

// Lower-case scheme, "." and ".." segments removed, "/" after an empty path,
// blanks as "%20" (and "%20" as blanks in file URLs). A second pass changes
// nothing.
std::string NormalizeUrl(std::string_view url);
