// The web-site crawl's reading of a fetched page: the page's links that pass
// the filters join the list one level deeper. The first byte picks a web or
// a local root and whether links to other sites are followed; the rest is
// the page. No check runs, so nothing is fetched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "engine/check/crawl_page.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "foundation/url_tools.h"
#include "reader_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bvfuzz::EnsureApplication();
    const bool local = (data[0] & 1) != 0;
    bvfuzz::TReaderWorld world(kSourceWebsite, "");
    TEngineState& s = Engine();
    s.CrawlRootUrl = local ? "file:///home/user/site/index.html" : "https://www.example.test/";
    s.CrawlLinkDepth = 3;
    s.CrawlExternalLinks = (data[0] & 2) != 0;
    s.CrawlDontFollowUrls = "logout\r\n/private/\r\n";
    const std::string pageUrl =
        local ? "file:///home/user/site/dir/page.html" : "https://www.example.test/dir/page.html";
    AddBookmark("", pageUrl, "page", "", "", "");
    TBookmark* page = BookmarkList()->Item(0);
    page->UrlAfterCheck = pageUrl;
    CrawlPage(page, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8", bvfuzz::AsText(data + 1, size - 1));

    // Every link taken is new, one level down, allowed and of a kind the
    // crawl follows.
    const TBookmarkList* list = BookmarkList();
    std::unordered_set<std::string> seen;
    for (int i = 1; i < list->Count(); ++i) {
        const TBookmark* b = list->Item(i);
        BV_FUZZ_CHECK(b->Depth == 1);
        BV_FUZZ_CHECK(seen.insert(b->Url()).second);
        BV_FUZZ_CHECK(IsFollowAllowed(b->Url()));
        BV_FUZZ_CHECK(IsHttpUrl(b->Url()) || (local && IsLocalFileUrl(b->Url())));
    }
    return 0;
}
