#pragma once
// The web-site crawl: every page a check fetches in web-site mode is handed
// here before its own result is written. A page of the root's site, below the
// link depth and in HTML, is parsed, and each of its links that passes the
// filters joins the running check as a new marked row one level deeper. The
// marked rows are the crawl's only queue. Main thread only.

#include <string>
#include <string_view>
#include <vector>

class TBookmark;

// The grid takes no more crawled links once it holds this many rows.
inline constexpr int kCrawlRowLimit = 100000;

// (bookmark of the page, response header text, body); main thread only.
void CrawlPage(TBookmark* bookmark, std::string_view headers, std::string_view body);

// False when the URL, lower-cased, contains one of the don't-follow lines
// (lower-cased and trimmed; blank lines keep nothing out).
bool IsFollowAllowed(std::string_view url);

// The don't-follow lines prepared once, so that testing a link costs no
// lower-casing or splitting of the list.
class TFollowFilter {
public:
    // The lines of the don't-follow text.
    explicit TFollowFilter(std::string_view dontFollowText);
    bool Allows(std::string_view url) const;

private:
    std::vector<std::string> lines_;
};
