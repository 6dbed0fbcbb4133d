#pragma once
// The web-site crawl's entry point: every page a check fetches in web-site
// mode is handed here before its own result is written, so that its links
// can join the running check as new marked rows. The crawl itself is not part
// of the program yet: the call does nothing.

#include <string_view>

class TBookmark;

// (bookmark of the page, response header text, body); main thread only.
void CrawlPage(TBookmark* bookmark, std::string_view headers, std::string_view body);
