// Whole web-site checks: the crawl inside a running check, against the test
// server and a local site in a temporary folder.

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check_test_world.h"
#include "engine/check/crawl_page.h"
#include "engine/sources/source_names.h"
#include "support/test_support.h"

namespace {

using bvtest::CheckWorld;
using bvtest::THttpScript;
using bvtest::THttpTestServer;

// The eight bytes of the PNG signature followed by 64 zero bytes. The zeros need the constructor
// with a count, since a plain literal would end at the first of them.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0');

// A page of ordinary text with the markup added to its body.
std::string SitePage(const std::string& title, const std::string& markup, const std::string& head = "") {
    // The head parameter is placed inside the head element, the markup behind the paragraph. A
    // stylesheet link and body links can thus be tested on the same page.
    return "<!DOCTYPE html><html><head><title>" + title + "</title>" + head +
           "</head><body><p>Some ordinary text of a page about " + title + ".</p>" + markup + "</body></html>";
}

// The address is used unescaped, both as attribute value and as link text, so it must not contain
// quotes or markup.
std::string Anchor(const std::string& href) { return "<a href=\"" + href + "\">" + href + "</a>"; }

THttpScript Html(const std::string& body) {
    return THttpScript::Response(200, {"Content-Type: text/html; charset=utf-8"}, body);
}

// (URL, linked from, depth, status code, status text) of a row.
using TRow = std::tuple<std::string, std::string, int, std::string, std::string>;

// Reads the rows in grid order. A caller that does not care about the order has to sort the
// result.
std::vector<TRow> Rows(const CheckWorld& world) {
    std::vector<TRow> rows;
    for (int i = 0; i < world.grid.GetCount(); ++i) {
        const TBookmark* b = world.BookmarkAt(i);
        rows.emplace_back(b->Url(), b->LinkedFromPage, b->Depth, b->StatusCode, b->StatusText);
    }
    return rows;
}

// The engine state is global and is read by the crawl, so all of it is set before the check
// starts, and only after the world exists. The root has depth 0. A depth of 2 means that pages at
// depth 2 are still checked, but their links are no longer added.
void StartWebsiteCheck(CheckWorld& world, const std::string& root, int depth) {
    TEngineState& s = Engine();
    s.CurrentSource = std::string(kSourceWebsite);
    s.CrawlRootUrl = root;
    s.CrawlLinkDepth = depth;
    // Keeps links to other hosts out of the list, which is why elsewhere.invalid on the home page
    // gets no row.
    s.CrawlExternalLinks = false;
    s.CrawlDontFollowUrls.clear();
    world.AddRows({root});
    world.StartCheck();
}

// The home page and its subpages link to one another in several ways. Every address must end up as
// a single row, credited to one page that links to it. "/a.html" and "/a.html#part" are one
// address, and the links from A back to "/" and "/b.html" add nothing.
TEST(WebsiteCrawl, SiteOnTheTestServerEndsWithEveryUrlOnce) {
    THttpTestServer server;
    // Every leaf page at depth 2 links to this address, which would be at depth 3. It must neither
    // get a row nor be requested.
    const std::string deep = Anchor("/deep.html");
    // The root page's body carries a background image too.
    server.Answer("/", Html(SitePage("Home",
                                     "<table background=\"/bg.png\"><tr><td>x</td></tr></table>" + Anchor("/a.html") +
                                         Anchor("b.html") + Anchor("/missing.html") + Anchor("/moved") +
                                         Anchor("/a.html#part") + Anchor("http://elsewhere.invalid/x"),
                                     "<link rel=\"stylesheet\" href=\"/style.css\">")));
    server.Answer("/a.html",
                  Html(SitePage("A", Anchor("/a1.html") + Anchor("a2.html") + Anchor("/") + Anchor("/b.html"))));
    server.Answer("/b.html", Html(SitePage("B", Anchor("/b1.html") + "<img src=\"/img.png\">")));
    // An error page is searched for links like any other: m1.html is linked only from here and
    // still appears among the expected rows.
    server.Answer("/missing.html",
                  THttpScript::Response(404, {"Content-Type: text/html"}, SitePage("Not here", Anchor("/m1.html"))));
    // The row keeps the address that was linked, /moved, and is reported as redirected. The links
    // of the page it leads to belong to that row, so c1.html is listed as linked from /moved, and
    // /c.html gets no row of its own.
    server.Answer("/moved", THttpScript::Redirect(302, "/c.html"));
    server.Answer("/c.html", Html(SitePage("C", Anchor("c1.html"))));
    server.Answer("/style.css", THttpScript::Response(200, {"Content-Type: text/css"}, "body { color: red; }"));
    for (const char* image : {"/bg.png", "/img.png"})
        server.Answer(image, THttpScript::Response(200, {"Content-Type: image/png"}, kPng));
    for (const char* leaf : {"/a1.html", "/a2.html", "/b1.html", "/m1.html", "/c1.html"})
        server.Answer(leaf, Html(SitePage(leaf, deep)));

    CheckWorld world;
    // The error page is checked again through the browser and read again:
    // its link, being known, is not added twice.
    bvtest::FakeRecheckRunner runner;
    runner.Answer(server.Url("/missing.html"),
                  {404, server.Url("/missing.html"), SitePage("Not here", Anchor("/m1.html"))});
    const std::string root = server.Url("/");
    StartWebsiteCheck(world, root, 2);
    ASSERT_TRUE(world.WaitForCheckEnd());
    ASSERT_TRUE(world.WaitForWorkersGone());

    const auto u = [&server](const std::string& target) { return server.Url(target); };
    const std::vector<TRow> expected = {
        {root, "", 0, "", "OK"},
        {u("/style.css"), root, 1, "", "OK"},
        {u("/bg.png"), root, 1, "", "OK"},
        {u("/a.html"), root, 1, "", "OK"},
        {u("/b.html"), root, 1, "", "OK"},
        {u("/missing.html"), root, 1, "404", "file not found"},
        {u("/moved"), root, 1, "", "redirected, OK"},
        {u("/a1.html"), u("/a.html"), 2, "", "OK"},
        {u("/a2.html"), u("/a.html"), 2, "", "OK"},
        {u("/b1.html"), u("/b.html"), 2, "", "OK"},
        {u("/img.png"), u("/b.html"), 2, "", "OK"},
        {u("/m1.html"), u("/missing.html"), 2, "", "OK"},
        {u("/c1.html"), u("/moved"), 2, "", "OK"},
    };
    std::vector<TRow> rows = Rows(world);
    std::vector<TRow> want = expected;
    // Sorting both lists leaves the order in which the crawl added the rows out of the comparison.
    std::sort(rows.begin(), rows.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(rows, want);
    std::set<std::string> urls;
    for (const TRow& r : rows) urls.insert(std::get<0>(r));
    EXPECT_EQ(urls.size(), rows.size());
    // The rows alone would not reveal a page that was fetched and then discarded, so the server's
    // own count is asked as well.
    EXPECT_EQ(server.RequestCount("/deep.html"), 0);
    EXPECT_EQ(runner.TotalCalls(), 1);
    // The repeated check of the missing page adds to the total, as every requeued row does, so the
    // two counters meet only if that second pass was counted as done too.
    EXPECT_EQ(Engine().CheckDone, Engine().CheckTotal);
}

// Traps are laid by links to files that do not exist. page4.html is linked only from a page at the
// depth limit, and trap.html only from the image. Following either link would show up as an extra
// row.
TEST(WebsiteCrawl, LocalSiteCrawlsItsPagesAndChecksButDoesNotReadItsImages) {
    bvtest::TempDir dir;
    const std::string site = dir.File("site");
    // Creates the site folder along with pics, and has to run before the files are written into
    // them.
    QDir().mkpath(QString::fromStdString(site + "/pics"));
    bvtest::WriteFileBytes(
        site + "/index.html",
        SitePage("Index", Anchor("page2.html") + "<img src=\"pics/logo.png\">" + Anchor("missing.html")));
    bvtest::WriteFileBytes(site + "/page2.html", SitePage("Two", Anchor("index.html") + Anchor("page3.html")));
    bvtest::WriteFileBytes(site + "/page3.html", SitePage("Three", Anchor("page4.html")));
    // An image file holding markup: checked, never read as a page.
    bvtest::WriteFileBytes(site + "/pics/logo.png", SitePage("Trap", Anchor("../trap.html")));

    CheckWorld world;
    const std::string root = "file://" + site + "/index.html";
    StartWebsiteCheck(world, root, 2);
    ASSERT_TRUE(world.WaitForCheckEnd());

    const std::string f = "file://" + site;
    std::vector<TRow> rows = Rows(world);
    // Only the pairs of the local results matter here, not their wording.
    std::vector<std::tuple<std::string, std::string, int, std::string>> got;
    for (const TRow& r : rows) got.emplace_back(std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r));
    const std::vector<std::tuple<std::string, std::string, int, std::string>> expected = {
        {root, "", 0, ""},
        {f + "/page2.html", root, 1, ""},
        {f + "/pics/logo.png", root, 1, ""},
        {f + "/missing.html", root, 1, "404"},
        {f + "/page3.html", f + "/page2.html", 2, ""},
    };
    // Compared without sorting, unlike in the server test: rows must appear level by level, and
    // within a page in the order of its links. The link from page2.html back to the index adds no
    // row.
    EXPECT_EQ(got, expected);
    for (const TRow& r : rows) EXPECT_FALSE(std::get<4>(r).empty()) << std::get<0>(r);
}

// The limit leaves room for five more rows once the root is in, so of its ten links only new0 to
// new4 are added. The check must then end normally with those rows checked.
TEST(WebsiteCrawl, RowLimitStopsTheCrawlAndTheCheckEnds) {
    THttpTestServer server;
    std::string links;
    for (int i = 0; i < 10; ++i) links += Anchor("/new" + std::to_string(i) + ".html");
    server.Answer("/", Html(SitePage("Home", links)));
    // Answers every other address with a page without links, so that new rows can come from the
    // root page alone.
    server.AnswerOthersWith([](const bvtest::THttpRequestRecord&) { return Html(SitePage("Leaf", "")); });

    CheckWorld world;
    TEngineState& s = Engine();
    // Rows of an earlier check, not checked again; with the root 99995 rows.
    {
        TGridUpdate update(&world.grid);
        // Six short of the limit: the root takes one of the places and five remain for the crawl.
        for (int i = 0; i < kCrawlRowLimit - 6; ++i) {
            const std::string url = server.Url("/old/" + std::to_string(i));
            AddBookmark("", url, url, "", "", "");
        }
    }
    s.CurrentSource = std::string(kSourceWebsite);
    s.CrawlRootUrl = server.Url("/");
    s.CrawlLinkDepth = 2;
    const int rootRow = world.AddRows({server.Url("/")});
    // Only the root is selected, and the check is then started with false. The old rows count
    // toward the limit but must not be requested again.
    world.grid.Select(rootRow);
    world.StartCheck(false);
    ASSERT_TRUE(world.WaitForCheckEnd());
    EXPECT_EQ(world.grid.GetCount(), kCrawlRowLimit);
    EXPECT_EQ(world.BookmarkAt(kCrawlRowLimit - 1)->Url(), server.Url("/new4.html"));
    // The root and the five added pages. The server's count of six requests confirms that neither
    // an old row nor a sixth link was fetched.
    EXPECT_EQ(s.CheckDone, 6);
    EXPECT_EQ(server.RequestCount(), 6);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
