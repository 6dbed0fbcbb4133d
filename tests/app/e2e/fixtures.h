#pragma once
// What the scenario's user has on the machine: a small web site on the test
// server whose pages end in every kind of result, a Chromium profile with
// 2000 bookmarks pointing at it, a Netscape bookmark file, and a Firefox
// profile (made by the scenario, whose browser stand-in keeps the
// newest rows in its write-ahead log).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/http_test_server.h"

namespace e2e {

// A status code text and a status text.
using TPair = std::pair<std::string, std::string>;

// The HTML of a page of the site: its title as title and heading, then body.
std::string PageHtml(const std::string& title, const std::string& body);

// The site on the test server. Every special page has the result pair the
// check gives it; all others under /ok/ are plain pages.
class Site {
public:
    // filesDir: a folder for the local files that file: links point at.
    Site(bvtest::THttpTestServer& server, const std::string& filesDir);

    std::string Url(const std::string& path) const { return server_.Url(path); }
    // The special links (site pages, mailto: and file: links) with their
    // final result pair after a check that includes the browser rechecks.
    const std::vector<std::pair<std::string, TPair>>& Specials() const { return specials_; }
    // Requests for the path that carried a browser's client hints.
    int BrowserRequests(const std::string& path) const;
    // The bot-wall page.
    std::string WallUrl() const { return Url("/wall.html"); }
    // Pages of the crawl: the root links two levels deep.
    std::string CrawlRoot() const { return Url("/crawl/index.html"); }

private:
    bvtest::THttpTestServer& server_;
    std::vector<std::pair<std::string, TPair>> specials_;
};

// One bookmark of a fixture.
struct TFixtureBookmark {
    std::string folder;  // folder names joined by TAB, as the program shows them
    std::string name;    // as the program shows it
    std::string url;
};

// The Chromium "Bookmarks" JSON text of total bookmarks in nested folders:
// every special link of the site, two runs of duplicates, names with a
// quote, Unicode, "<" (written as \u003C) and a trailing backslash, the rest
// plain pages. bookmarks receives every bookmark in file order.
std::string ChromiumBookmarksJson(const Site& site, int total, std::vector<TFixtureBookmark>& bookmarks);

// A Netscape bookmark file (HTML) with the special links and a few pages.
std::string NetscapeBookmarkFile(const Site& site, std::vector<std::string>& urls);

}  // namespace e2e
