/*
 * Feeds hand-written headers and markup to CrawlPage and compares the rows it appends to the
 * bookmark list, with no network involved. Use writes the crawl settings into the global engine
 * state, and Crawl prepares the page's own row, calls CrawlPage and returns the URLs of the rows
 * added behind it. The tables cover which pages are parsed, which links are accepted and how
 * addresses are resolved. A separate part tests the don't-follow filter alone, and the last one
 * counts grid lookups during a crawl to show that its cost does not depend on the length of the
 * list.
 */
#include "engine/check/crawl_page.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check_test_world.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "support/test_support.h"

namespace {

using bvtest::CheckWorld;
using bvtest::THttpScript;
using bvtest::THttpTestServer;
using bvtest::TPair;

// The zero bytes come from the count constructor, since a string built from a plain literal would
// end at the first of them.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0');
const std::string kHtmlType = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";

std::string Page(const std::string& bodyMarkup) {
    return "<!DOCTYPE html><html><head><title>A page</title></head><body>" + bodyMarkup + "</body></html>";
}

std::string Anchor(const std::string& href) { return "<a href=\"" + href + "\">link</a>"; }

// The crawl settings of a web-site check.
struct TCrawlSettings {
    // The defaults describe a remote site crawled two levels deep with links to other domains left
    // out; the tests copy them and change only what they are about.
    std::string root = "http://www.site.test/";
    int depth = 2;
    bool external = false;
    std::string dontFollow;
};

// Direct crawls of pages, without a running check: the page's row is added
// like the root's, and the rows each crawl adds are read back.
class CrawlPageTest : public ::testing::Test {
protected:
    // Writes global state that stays until the next call, so a test that loops over cases has to
    // call this for each one.
    void Use(const TCrawlSettings& settings) {
        TEngineState& s = Engine();
        s.CurrentSource = std::string(kSourceWebsite);
        s.CrawlRootUrl = settings.root;
        s.CrawlLinkDepth = settings.depth;
        s.CrawlExternalLinks = settings.external;
        s.CrawlDontFollowUrls = settings.dontFollow;
    }

    // Crawls the page (its row is added unless its URL is known) and returns
    // the URLs of the rows the crawl added.
    std::vector<std::string> Crawl(const std::string& url, int depth, const std::string& headers,
                                   const std::string& body, const std::string& finalUrl = "") {
        // Adding a URL twice would leave two rows for one page, so a page that an earlier crawl
        // already added is reused.
        if (!IsKnownUrl(url)) AddBookmark("", url, url, "", "", "");
        TBookmark* page = nullptr;
        for (int i = 0; i < BookmarkList()->Count(); ++i)
            if (BookmarkList()->Item(i)->Url() == url) page = BookmarkList()->Item(i);
        // The depth decides whether the page is parsed at all: with a limit of 1 a page at depth 0
        // gives its links and a page at depth 1 gives none.
        page->Depth = depth;
        // Relative links are resolved against this address, so it must be filled even when the
        // page was not redirected.
        page->UrlAfterCheck = finalUrl.empty() ? url : finalUrl;
        // Taken after the page's own row was added, so that row never shows up among the results.
        const int before = world.grid.GetCount();
        CrawlPage(page, headers, body);
        std::vector<std::string> added;
        // Relies on new rows being appended at the end, which also keeps them in the order the
        // crawl added them.
        for (int i = before; i < world.grid.GetCount(); ++i) added.push_back(world.BookmarkAt(i)->Url());
        return added;
    }

    CheckWorld world;
};

using Links = std::vector<std::string>;

// Every case starts from a list that holds only the known URL and the page itself, and names the
// exact rows expected, in order.
TEST_F(CrawlPageTest, FilterTable) {
    struct TCase {
        std::string name;
        TCrawlSettings settings;
        std::string pageUrl;
        int depth;
        std::string headers;
        std::string body;
        Links expected;
    };
    // One link from the root and one relative to the page; from a page at the top of the site both
    // end up there.
    const std::string twoLinks = Page(Anchor("/a.html") + Anchor("b.html"));
    const TCrawlSettings site;
    TCrawlSettings depth1 = site;
    depth1.depth = 1;
    TCrawlSettings external = site;
    external.external = true;
    TCrawlSettings privateOut = external;
    // The spaces and the line break around the text check that each line is trimmed before it is
    // compared.
    privateOut.dontFollow = "  /private \r\n";
    TCrawlSettings blankLine = external;
    // If a blank line were used as a filter, the empty text would be found in every URL and
    // nothing would be followed.
    blankLine.dontFollow = "\n   \n";
    const std::vector<TCase> cases = {
        {"depth 1: the root's links",
         depth1,
         "http://www.site.test/",
         0,
         kHtmlType,
         twoLinks,
         {"http://www.site.test/a.html", "http://www.site.test/b.html"}},
        {"depth 1: a linked page is not parsed", depth1, "http://www.site.test/x/", 1, kHtmlType, twoLinks, {}},
        {"a 404 error page adds its links",
         site,
         "http://www.site.test/gone",
         1,
         "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n",
         Page(Anchor("/home.html")),
         {"http://www.site.test/home.html"}},
        {"external off: sub-domain in, other domain out",
         site,
         "http://www.site.test/",
         0,
         kHtmlType,
         Page(Anchor("http://blog.site.test/post") + Anchor("http://other.test/x")),
         {"http://blog.site.test/post"}},
        {"external on: other domain in",
         external,
         "http://www.site.test/",
         0,
         kHtmlType,
         Page(Anchor("http://other.test/x")),
         {"http://other.test/x"}},
        {"external on: a page of another site is not parsed",
         external,
         "http://other.test/y",
         1,
         kHtmlType,
         Page(Anchor("http://other.test/z") + Anchor("http://www.site.test/w")),
         {}},
        {"a don't-follow line keeps out any case on any host",
         privateOut,
         "http://www.site.test/",
         0,
         kHtmlType,
         Page(Anchor("http://other.test/PRIVATE/x") + Anchor("/Private") + Anchor("/public")),
         {"http://www.site.test/public"}},
        {"a blank don't-follow line keeps out nothing",
         blankLine,
         "http://www.site.test/",
         0,
         kHtmlType,
         Page(Anchor("/private/x")),
         {"http://www.site.test/private/x"}},
        {"a self-link with an anchor adds nothing",
         site,
         "http://www.site.test/self.html",
         1,
         kHtmlType,
         Page(Anchor("self.html#top") + Anchor("#top")),
         {}},
        {"a known URL in other case or with a trailing slash adds nothing",
         site,
         "http://www.site.test/",
         0,
         kHtmlType,
         Page(Anchor("http://www.site.test/Known/") + Anchor("/known/") + Anchor("/KNOWN")),
         {}},
        {"style sheet, background image and form action",
         site,
         "http://www.site.test/",
         0,
         kHtmlType,
         "<html><head><link rel=\"stylesheet\" href=\"/s.css\"></head><body background=\"bg.png\">"
         "<form action=\"/send\"><input name=q></form></body></html>",
         {"http://www.site.test/s.css", "http://www.site.test/bg.png", "http://www.site.test/send"}},
        {"text/css is never parsed", site, "http://www.site.test/", 0, "Content-Type: text/css\r\n", twoLinks, {}},
        {"a JSON body is never parsed",
         site,
         "http://www.site.test/",
         0,
         kHtmlType,
         "{\"html\": \"<html><a href='/a.html'>\"}",
         {}},
        {"image/png is never parsed", site, "http://www.site.test/", 0, "Content-Type: image/png\r\n", twoLinks, {}},
        {"application/pdf is never parsed",
         site,
         "http://www.site.test/",
         0,
         "Content-Type: application/pdf\r\n",
         twoLinks,
         {}},
        {"a PNG body is never parsed", site, "http://www.site.test/", 0, kHtmlType, kPng + twoLinks, {}},
        {"application/xhtml+xml is parsed",
         site,
         "http://www.site.test/",
         0,
         "Content-Type: application/xhtml+xml\r\n",
         twoLinks,
         {"http://www.site.test/a.html", "http://www.site.test/b.html"}},
        {"a missing Content-Type is parsed",
         site,
         "http://www.site.test/",
         0,
         "HTTP/1.1 200 OK\r\n",
         twoLinks,
         {"http://www.site.test/a.html", "http://www.site.test/b.html"}},
        {"not called HTML and no HTML, no links",
         site,
         "http://www.site.test/",
         0,
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n",
         "just <a href=\"/a.html\">text</a>",
         {}},
        {"a remote root adds no local or mail links",
         external,
         "http://www.site.test/",
         0,
         kHtmlType,
         Page(Anchor("file:///etc/passwd") + Anchor("mailto:a@site.test") + Anchor("ftp://www.site.test/f")),
         {}},
        {"links lose their anchor",
         site,
         "http://www.site.test/",
         0,
         kHtmlType,
         Page(Anchor("/doc.html#part2")),
         {"http://www.site.test/doc.html"}},
    };
    for (const TCase& c : cases) {
        // The world is shared by all cases, so rows left from the case before would count as known
        // URLs and suppress expected links.
        ClearBookmarks();
        Use(c.settings);
        // The known-URL case depends on this row: "/Known/", "/known/" and "/KNOWN" all have to
        // match it. In the other cases it changes nothing.
        AddBookmark("", "http://www.site.test/known", "known", "", "", "");
        EXPECT_EQ(Crawl(c.pageUrl, c.depth, c.headers, c.body), c.expected) << c.name;
    }
}

TEST_F(CrawlPageTest, NewRowsAreQueuedOneLevelDeeper) {
    Use(TCrawlSettings{});
    // An arbitrary start value, so that the expected 8 shows one row being added to the total and
    // not the total being set anew.
    Engine().CheckTotal = 7;
    AddBookmark("", "http://www.site.test/", "root", "", "", "");
    // The page is listed as "/moved" but ended at "/dir/final.html". Resolving "next.html" against
    // the listed address would give "/next.html" instead of "/dir/next.html".
    const Links added = Crawl("http://www.site.test/moved", 1, kHtmlType, Page(Anchor("next.html")),
                              "http://www.site.test/dir/final.html");
    ASSERT_EQ(added, Links{"http://www.site.test/dir/next.html"});
    const int row = world.grid.GetCount() - 1;
    const TBookmark* b = world.BookmarkAt(row);
    EXPECT_EQ(b->Name, "http://www.site.test/dir/next.html");
    EXPECT_EQ(b->Folder, "");
    // Linked from the page as listed, not from where it was redirected.
    EXPECT_EQ(b->LinkedFromPage, "http://www.site.test/moved");
    // The page has depth 1, so its links get 2.
    EXPECT_EQ(b->Depth, 2);
    EXPECT_TRUE(b->Marked());
    EXPECT_EQ(world.Image(row), kImageQueued);
    EXPECT_EQ(Engine().CheckTotal, 8);
    // Whatever grid updates the crawl began have been ended again.
    EXPECT_EQ(world.grid.UpdateDepth(), 0);
}

TEST_F(CrawlPageTest, NothingOutsideTheWebsiteSource) {
    Use(TCrawlSettings{});
    // Only the source differs from a crawl that would add "/a.html", so the empty result is due to
    // the source alone.
    Engine().CurrentSource = std::string(kSourceTextFile);
    EXPECT_TRUE(Crawl("http://www.site.test/", 0, kHtmlType, Page(Anchor("/a.html"))).empty());
}

// Markup that a script writes into strings is not part of the page.
TEST_F(CrawlPageTest, LinksBuiltInsideScriptsAreNotAdded) {
    Use(TCrawlSettings{});
    // The script holds complete-looking tags in quoted and template strings. Only the src of the
    // second script element and the anchor after it are real markup.
    const std::string body = Page(
        "<script>var u = '/made1.html'; document.write('<a href=\"' + u + '\">x</a>');"
        "el.innerHTML = `<a href=\"/made2/${f}\">y</a><img src=\"/made3.png\">`;</script>"
        "<script src=\"/lib.js\"></script>" +
        Anchor("/real.html"));
    EXPECT_EQ(Crawl("http://www.site.test/", 0, kHtmlType, body),
              (Links{"http://www.site.test/lib.js", "http://www.site.test/real.html"}));
}

// A script block runs to its end tag in any letter case; a self-closed
// script tag opens a block as browsers read it; noscript content is markup
// of the page; a script never closed hides the rest of the page.
TEST_F(CrawlPageTest, ScriptBlocksEndAtTheirEndTagOnly) {
    struct TCase {
        std::string markup;
        Links expected;
    };
    // The markup has double quotes only, so it fits unbroken into the single-quoted script strings
    // below and would be picked up if script text were parsed.
    const std::string in = "<a href=\"/in.html\">x</a>";
    const std::string after = Anchor("/after.html");
    // In the third case the "/>" does not close the script: the link behind it is script text up
    // to "</script>", so "/in.html" is missing while the script's own src is added. In the last
    // case no end tag follows, so even the link meant to come after the block is lost.
    const TCase cases[] = {
        {"<SCRIPT>document.write('" + in + "');</SCRIPT>" + after, {"http://www.site.test/after.html"}},
        {"<script type=\"text/javascript\">s = '" + in + "';</Script >" + after, {"http://www.site.test/after.html"}},
        {"<script src=\"/one.js\"/>" + in + "</script>" + after,
         {"http://www.site.test/one.js", "http://www.site.test/after.html"}},
        {"<noscript>" + Anchor("/nojs.html") + "</noscript>" + after,
         {"http://www.site.test/nojs.html", "http://www.site.test/after.html"}},
        {"<script>var s = '" + in + "';" + after, {}},
    };
    for (const TCase& c : cases) {
        ClearBookmarks();
        Use(TCrawlSettings{});
        EXPECT_EQ(Crawl("http://www.site.test/", 0, kHtmlType, Page(c.markup)), c.expected) << c.markup;
    }
}

// Every element that carries an address adds it, in document order: the
// extractions' links, images, backgrounds and style sheets, resolved against
// the page's base; a url() in style text adds nothing.
TEST_F(CrawlPageTest, EveryLinkCarryingElementInDocumentOrder) {
    Use(TCrawlSettings{});
    // The @import in the style block does bring in "print.css", while the url() of the background
    // rule adds nothing. The image with both data-src and src yields only "lazy.png", so the
    // placeholder in src is not added.
    const std::string body =
        "<html><head><base href=\"http://www.site.test/docs/\"><link rel=\"stylesheet\" href=\"main.css\">"
        "<style>@import url(\"print.css\"); p { background: url(bg.png) }</style></head><body>"
        "<frameset><frame src=\"frame.html\"></frameset><iframe src=\"inner.html\"></iframe>"
        "<map><area href=\"area.html\"></map><img src=\"pic.png\"><img data-src=\"lazy.png\" src=\"blank.gif\">"
        "<table background=\"table.png\"><tr><td>x</td></tr></table><embed src=\"movie.swf\">"
        "<input type=\"image\" src=\"button.png\"><a href=\"page.html#part\">p</a>"
        "<form action=\"send.cgi\"></form></body></html>";
    // The base address is expected as the first row itself, since its element carries an address
    // too and comes first in the document.
    const std::string d = "http://www.site.test/docs/";
    EXPECT_EQ(
        Crawl("http://www.site.test/", 0, kHtmlType, body),
        (Links{d, d + "main.css", d + "print.css", d + "frame.html", d + "inner.html", d + "area.html", d + "pic.png",
               d + "lazy.png", d + "table.png", d + "movie.swf", d + "button.png", d + "page.html", d + "send.cgi"}));
}

// A relative base is resolved against the page, as a browser does; it once
// became "://b/" and took every link of the page with it.
TEST_F(CrawlPageTest, RelativeBaseResolvesAgainstThePage) {
    Use(TCrawlSettings{});
    // From "/dir/page.html" the base "sub/" becomes "/dir/sub/", and "x.html" is then looked up
    // below that folder.
    const std::string body = "<html><head><base href=\"sub/\"></head><body>" + Anchor("x.html") + "</body></html>";
    EXPECT_EQ(Crawl("http://www.site.test/dir/page.html", 0, kHtmlType, body),
              (Links{"http://www.site.test/dir/sub/", "http://www.site.test/dir/sub/x.html"}));
}

TEST_F(CrawlPageTest, LocalRootTakesLocalAndWebLinksButReadsNoFilesOfOtherKinds) {
    TCrawlSettings local;
    local.root = "file:///srv/site/index.html";
    local.external = true;
    Use(local);
    const std::string body =
        Page(Anchor("page2.html?x=1#top") + Anchor("http://www.site.test/") + "<img src=\"pics/a.PNG\">");
    // No headers are passed, as for a page read from disk. The local link loses both its query and
    // its anchor, "page2.html?x=1#top" becoming "page2.html", and the image is added although it
    // will not be parsed itself.
    EXPECT_EQ(Crawl("file:///srv/site/index.html", 0, "", body),
              (Links{"file:///srv/site/page2.html", "http://www.site.test/", "file:///srv/site/pics/a.PNG"}));
    // An image or style sheet holding markup is still no page.
    EXPECT_TRUE(Crawl("file:///srv/site/pics/a.PNG", 1, "", Page(Anchor("trap.html"))).empty());
    // The ending is recognised in capitals and with a query behind it; the image above was added
    // by the first crawl, so its row is reused, while this one is new.
    EXPECT_TRUE(Crawl("file:///srv/site/s.CSS?v=2", 1, "", Page(Anchor("trap.html"))).empty());
    // Another top folder is another site.
    EXPECT_TRUE(Crawl("file:///home/other.html", 1, "", Page(Anchor("trap.html"))).empty());
}

TEST(FollowFilter, LinesAreTrimmedAndCaseIsIgnored) {
    bvtest::EngineTestEnv env;
    struct TCase {
        std::string lines;
        std::string url;
        bool allowed;
    };
    // A line matches anywhere in the URL but has to appear in full, so "/private" does not keep
    // out "/privat". One matching line out of several is enough, and the last case shows that case
    // is ignored for letters outside ASCII as well.
    const TCase cases[] = {
        {"", "http://a.test/private", true},
        {"/private", "http://a.test/PRIVATE/x", false},
        {"\t/Private  \r\n", "http://a.test/private", false},
        {"\r\n \r\n", "http://a.test/x", true},
        {"logout\n/private", "http://a.test/Logout.php", false},
        {"/private", "http://a.test/privat", true},
        {"ÄRGER", "http://a.test/ärger", false},
    };
    for (const TCase& c : cases) {
        // The filter reads its lines from the engine state, so a change has to take effect at the
        // very next call.
        Engine().CrawlDontFollowUrls = c.lines;
        EXPECT_EQ(IsFollowAllowed(c.url), c.allowed) << c.lines << " / " << c.url;
    }
}

// The grid of the check world, counting how often a row is looked up.
class CountingGrid : public bvtest::RecordingGrid {
public:
    IResultGridRow* GetItem(int index) const override {
        ++lookups;
        return RecordingGrid::GetItem(index);
    }
    // Mutable because GetItem is const and still has to count.
    mutable long lookups = 0;
};

// Receives the posted check-row events instead of checking the rows.
class RowEventSink : public QObject {
public:
    bool event(QEvent* e) override {
        // Other events go on to QObject. A check-row event is counted and reported as handled, so
        // no worker starts and no request is sent.
        if (e->type() != kCheckRowEventType) return QObject::event(e);
        ++rows;
        return true;
    }
    int rows = 0;
};

// The row lookups of one crawl of a page with 10 new and 20 known links
// while a check runs over a list of `rows` rows.
long LookupsOfOneCrawl(int rows) {
    CheckWorld world;
    CountingGrid grid;
    // Swapped in before any row is added, so that the whole list lives in the counting grid.
    Engine().Ui.Grid = &grid;
    RowEventSink sink;
    // The crawl runs while a check is marked as running, so rows it starts are posted as events;
    // the sink takes them in place of the real check.
    world.check.SetCheckRowReceiver(&sink);
    TEngineState& s = Engine();
    s.CurrentSource = std::string(kSourceWebsite);
    s.CrawlRootUrl = "http://www.site.test/";
    s.CrawlLinkDepth = 3;
    s.CrawlDontFollowUrls = "/logout\n/private";
    {
        // The update block ends with this scope, so filling the list is finished before the
        // measured crawl begins.
        TGridUpdate update(&grid);
        for (int i = 0; i < rows; ++i) {
            const std::string url = "http://www.site.test/old/" + std::to_string(i);
            AddBookmark("", url, url, "", "", "");
        }
    }
    AddBookmark("", "http://www.site.test/", "root", "", "", "");
    // The old rows occupy the indexes 0 to rows - 1, so the page just added sits at index rows.
    TBookmark* page = BookmarkList()->Item(rows);
    page->UrlAfterCheck = page->Url();
    // A running check whose earlier rows are all done.
    s.IsCheckRunning = true;
    s.CheckTotal = rows + 1;
    // All rows but the page are done and the page is the one still running, which leaves the check
    // free to start new rows during the crawl.
    s.CheckDone = rows;
    s.CheckRunningCount = 1;

    std::string links;
    for (int i = 0; i < 10; ++i) links += Anchor("/new/" + std::to_string(i));
    // Spreads the known links over the whole list: steps of 50 for 1000 rows, steps of 2500 for
    // 50000. A search through the rows would therefore take far longer in the large list.
    for (int i = 0; i < 20; ++i) links += Anchor("/old/" + std::to_string(i * (rows / 20)));
    // Filling the list may have looked up rows too, so counting starts just before the crawl.
    grid.lookups = 0;
    CrawlPage(page, kHtmlType, Page(links));
    const long lookups = grid.lookups;
    // The old rows, the page and the 10 new links; the 20 known ones add nothing.
    EXPECT_EQ(grid.GetCount(), rows + 11);
    // The page counts as one, so five of the ten new rows were started by the crawl itself.
    EXPECT_EQ(s.CheckRunningCount, 6);
    s.IsCheckRunning = false;
    // The counting grid is a local and is destroyed on return, so the engine must not keep
    // pointing at it.
    Engine().Ui.Grid = &world.grid;
    return lookups;
}

// Every test the crawl makes against the list costs the same at 50000 rows
// as at 1000: no pass over the rows per link or per page.
TEST(CrawlPageCost, RowLookupsDoNotGrowWithTheList) {
    const long small = LookupsOfOneCrawl(1000);
    const long large = LookupsOfOneCrawl(50000);
    // Exact equality is possible because both crawls see the same 30 links and differ only in the
    // number of old rows.
    EXPECT_EQ(small, large);
    // A cap as well, since equal counts alone would also pass with a large fixed cost; it allows
    // about three lookups per link.
    EXPECT_LT(large, 100);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
