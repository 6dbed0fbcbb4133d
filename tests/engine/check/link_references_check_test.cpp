// Link values with character references through the real readers, the
// crawl and the check against the test server: what the server is asked for
// is what a browser asks for, each row shows that address, and "redirected"
// is written only when the server redirected.

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check_test_world.h"
#include "engine/http/meta_refresh.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/exclusion_list.h"
#include "engine/sources/last_status.h"
#include "engine/sources/source_names.h"
#include "foundation/url_coding.h"
#include "support/test_support.h"

namespace {

using bvtest::CheckWorld;
using bvtest::NormalPage;
using bvtest::THttpRequestRecord;
using bvtest::THttpScript;
using bvtest::THttpTestServer;
using bvtest::TPair;

// A link value as a page writes it (from the site's root) and the request
// target a browser sends for it, by the HTML standard's rules for character
// references in attribute values and the URL standard's percent-encoding.
struct TCase {
    std::string href;
    std::string target;
    std::string address = {};  // the row's address from the root, when not the target decoded

    std::string Address() const { return address.empty() ? UrlDecode(target) : address; }
};

const std::vector<TCase>& Cases() {
    static const std::vector<TCase> cases = {
        {"/caf&#233;", "/caf%C3%A9"},
        {"/r&#233;sum&#233;/", "/r%C3%A9sum%C3%A9/"},
        {"/q?a=1&#38b=2", "/q?a=1&b=2"},
        {"/q?lit=1&amp;amp;b=2", "/q?lit=1&amp;b=2"},
        {"/q?a=1&copy=2", "/q?a=1&copy=2"},
        {"/q?x=1&amp=", "/q?x=1&amp="},
        {"/u?q=&uuml;", "/u?q=%C3%BC"},
        {"/wiki/Ender&#39;s_Game", "/wiki/Ender's_Game"},
        {"/wiki/Ender&#x27;s", "/wiki/Ender's"},
        {"/e&#x1F600;", "/e%F0%9F%98%80"},
        {"/n&nbsp;b", "/n%C2%A0b"},
        {"/euro&#128;", "/euro%E2%82%AC"},
        {"/d&quot;q", "/d%22q"},
        {"/lt&lt;gt&gt;", "/lt%3Cgt%3E"},
        // Malformed: kept whole; its "#" starts the fragment, which no
        // request carries.
        {"/m&#;x", "/m&", "/m&#;x"},
        {"/unknown&foo;", "/unknown&foo;"},
    };
    return cases;
}

std::string Link(const std::string& href) { return "<a href=\"" + href + "\">a link</a>\n"; }

// A browser's bookmark export holding the addresses.
std::string NetscapeExport(const std::vector<std::string>& hrefs) {
    std::string text =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    for (const std::string& href : hrefs) text += "    <DT><A HREF=\"" + href + "\" ADD_DATE=\"1\">A title</A>\n";
    return text + "</DL><p>\n";
}

std::multiset<std::string> Targets(const THttpTestServer& server) {
    std::multiset<std::string> targets;
    for (const THttpRequestRecord& r : server.Requests()) targets.insert(r.target);
    return targets;
}

// Loads the file as an "HTML file" source, as the command line's File= does.
void LoadHtmlFile(const std::string& file) {
    Engine().CurrentSource = std::string(kSourceHtmlFile);
    Engine().CmdLineFile = file;
    LoadBookmarks();
}

// Every row: the address as a browser holds it, checked once, "OK".
void ExpectRowsOk(const CheckWorld& world, const std::string& origin, const std::set<std::string>& extra = {}) {
    std::set<std::string> urls;
    for (int i = 0; i < world.grid.GetCount(); ++i) {
        const TBookmark* b = world.BookmarkAt(i);
        SCOPED_TRACE(b->Url());
        urls.insert(b->Url());
        EXPECT_EQ(world.FinalPair(i), TPair("", "OK"));
    }
    std::set<std::string> want = extra;
    for (const TCase& c : Cases()) want.insert(origin + c.Address());
    EXPECT_EQ(urls, want);
}

class LinkReferencesCheck : public ::testing::Test {
protected:
    void SetUp() override {
        server.AnswerOthersWith([](const THttpRequestRecord&) {
            return THttpScript::Response(200, {"Content-Type: text/html"}, NormalPage("A page"));
        });
        for (const TCase& c : Cases()) wantTargets.insert(c.target);
    }

    THttpTestServer server;
    std::multiset<std::string> wantTargets;
};

TEST_F(LinkReferencesCheck, ThePageReaderAsksForWhatABrowserAsksFor) {
    CheckWorld world;
    bvtest::FakeRecheckRunner runner;
    std::string page;
    for (const TCase& c : Cases()) page += Link(server.Origin() + c.href);
    const std::string file = world.env.Dir().File("links.htm");
    bvtest::WriteFileBytes(file, "<html><body>\n" + page + "</body></html>");
    LoadHtmlFile(file);
    ASSERT_EQ(world.grid.GetCount(), static_cast<int>(Cases().size()));
    world.RunCheck();
    EXPECT_EQ(Targets(server), wantTargets);
    ExpectRowsOk(world, server.Origin());
    EXPECT_EQ(runner.TotalCalls(), 0);
}

TEST_F(LinkReferencesCheck, ABookmarkExportIsReadAsTheBrowserHoldsIt) {
    CheckWorld world;
    bvtest::FakeRecheckRunner runner;
    std::vector<std::string> hrefs;
    for (const TCase& c : Cases()) hrefs.push_back(server.Origin() + c.href);
    const std::string file = world.env.Dir().File("bookmarks.html");
    bvtest::WriteFileBytes(file, NetscapeExport(hrefs));
    LoadHtmlFile(file);
    ASSERT_EQ(world.grid.GetCount(), static_cast<int>(Cases().size()));
    world.RunCheck();
    EXPECT_EQ(Targets(server), wantTargets);
    ExpectRowsOk(world, server.Origin());
}

TEST_F(LinkReferencesCheck, TheCrawlAsksForWhatABrowserAsksFor) {
    std::string links;
    for (const TCase& c : Cases()) links += Link(c.href);
    // Relative links, a frame, an image, a style sheet and a form's action.
    links += Link("rel?lit=1&amp;amp;b=2") + "<iframe src=\"fr&#228;me.htm\"></iframe>" +
             "<img src=\"/i&#x2e;png?a=1&amp;b=2\">";
    const std::string head = "<link rel=\"stylesheet\" href=\"/s.css?v=1&amp;t=&#50;\">";
    server.Answer("/", THttpScript::Response(200, {"Content-Type: text/html"},
                                             "<!DOCTYPE html><html><head><title>Home</title>" + head +
                                                 "</head><body><p>Links of a site.</p>" + links + "</body></html>"));
    CheckWorld world;
    bvtest::FakeRecheckRunner runner;
    TEngineState& s = Engine();
    s.CurrentSource = std::string(kSourceWebsite);
    s.CrawlRootUrl = server.Url("/");
    s.CrawlLinkDepth = 1;
    s.CrawlExternalLinks = false;
    world.AddRows({s.CrawlRootUrl});
    world.RunCheck();

    std::multiset<std::string> want = wantTargets;
    for (const char* t : {"/", "/rel?lit=1&amp;b=2", "/fr%C3%A4me.htm", "/i.png?a=1&b=2", "/s.css?v=1&t=2"})
        want.insert(t);
    EXPECT_EQ(Targets(server), want);
    ExpectRowsOk(world, server.Origin(),
                 {s.CrawlRootUrl, server.Url("/rel?lit=1&amp;b=2"), server.Url("/fr\xC3\xA4me.htm"),
                  server.Url("/i.png?a=1&b=2"), server.Url("/s.css?v=1&t=2")});
}

TEST_F(LinkReferencesCheck, RedirectedOnlyWhenTheServerRedirected) {
    // Missing pages whose request line percent-encodes their address, and
    // the browser's final URL for them, which is written the same way.
    const std::vector<std::string> missing = {"/gone&quot;q", "/gone&lt;&gt;", "/caf&#233;-gone"};
    const std::vector<std::string> wire = {"/gone%22q", "/gone%3C%3E", "/caf%C3%A9-gone"};
    for (const std::string& target : wire)
        server.Answer(target, THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Gone")));
    server.Answer("/moved", THttpScript::Redirect(301, "/new"));
    server.Answer("/new", THttpScript::Response(200, {"Content-Type: text/html"}, NormalPage("New")));

    CheckWorld world;
    bvtest::FakeRecheckRunner runner;
    std::string page;
    for (const std::string& href : missing) page += Link(server.Origin() + href);
    page += Link(server.Url("/moved"));
    for (std::size_t i = 0; i < missing.size(); ++i) {
        const std::string url = server.Origin() + UrlDecode(wire[i]);
        runner.Answer(url, {404, server.Url(wire[i]), NormalPage("Gone")});
    }
    const std::string file = world.env.Dir().File("links.htm");
    bvtest::WriteFileBytes(file, page);
    LoadHtmlFile(file);
    world.RunCheck();

    ASSERT_EQ(world.grid.GetCount(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(world.BookmarkAt(i)->Url());
        EXPECT_EQ(world.FinalPair(i), TPair("404", "file not found"));
        EXPECT_EQ(world.BookmarkAt(i)->ViaBrowser, true);
    }
    EXPECT_EQ(world.FinalPair(3), TPair("", "redirected, OK"));
    EXPECT_EQ(runner.TotalCalls(), 3);
}

// The same links checked by a client that the server turns away, so that
// each goes to the browser recheck: the real helper program with headless
// Chromium asks for exactly what the check asked for, and its final URL,
// which Chromium writes in percent form, is no redirection.
TEST_F(LinkReferencesCheck, ChromiumAsksForTheSameAddresses) {
    CheckWorld world;
    world.env.UseHelperProgram(BV_EDGE_PROGRAM);
    // A browser sends its client hints; the check's own client does not.
    server.AnswerOthersWith([](const THttpRequestRecord& r) {
        if (r.Header("sec-ch-ua").empty())
            return THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Not for clients"));
        return THttpScript::Response(200, {"Content-Type: text/html"}, NormalPage("A page"));
    });
    // Each recheck starts a browser: the cases where the forms differ most.
    const std::set<std::string> hrefs = {"/caf&#233;",    "/q?a=1&#38b=2", "/q?lit=1&amp;amp;b=2",
                                         "/q?a=1&copy=2", "/d&quot;q",     "/wiki/Ender&#39;s_Game",
                                         "/e&#x1F600;",   "/m&#;x"};
    std::string page;
    std::multiset<std::string> want;
    std::set<std::string> addresses;
    for (const TCase& c : Cases()) {
        if (hrefs.count(c.href) == 0) continue;
        page += Link(server.Origin() + c.href);
        want.insert(c.target);
        addresses.insert(server.Origin() + c.Address());
    }
    ASSERT_EQ(want.size(), hrefs.size());
    const std::string file = world.env.Dir().File("links.htm");
    bvtest::WriteFileBytes(file, "<html><body>\n" + page + "</body></html>");
    LoadHtmlFile(file);
    world.RunCheck();

    std::multiset<std::string> client, browser;
    for (const THttpRequestRecord& r : server.Requests()) {
        if (r.target == "/favicon.ico") continue;  // the browser's own
        (r.Header("sec-ch-ua").empty() ? client : browser).insert(r.target);
    }
    // The check's request and its retry, then the browser's one.
    std::multiset<std::string> twice;
    for (const std::string& t : want) twice.insert({t, t});
    EXPECT_EQ(client, twice);
    EXPECT_EQ(browser, want);
    std::set<std::string> urls;
    for (int i = 0; i < world.grid.GetCount(); ++i) {
        SCOPED_TRACE(world.BookmarkAt(i)->Url());
        urls.insert(world.BookmarkAt(i)->Url());
        EXPECT_TRUE(world.BookmarkAt(i)->ViaBrowser);
        EXPECT_EQ(world.FinalPair(i), TPair("", "OK"));
    }
    EXPECT_EQ(urls, addresses);
}

// An exclusion list written while the readers kept references in addresses:
// its lines still exclude the rows, which now hold the decoded address.
TEST(LinkReferencesStored, AnOldExclusionListStillExcludesItsRows) {
    THttpTestServer server;
    server.AnswerOthersWith([](const THttpRequestRecord&) {
        return THttpScript::Response(200, {"Content-Type: text/html"}, NormalPage("A page"));
    });
    CheckWorld world;
    bvtest::FakeRecheckRunner runner;
    const std::string o = server.Origin();
    Engine().ExclusionList.SetLines(
        {o + "/wiki/ender&#39;s_game", o + "/caf&#233;", o + "/q?a=1&amp;b=2", o + "/e&#x1f600;", o + "/n&nbsp;b"});
    const std::string file = world.env.Dir().File("bookmarks.html");
    bvtest::WriteFileBytes(file, NetscapeExport({o + "/wiki/Ender&#39;s_Game", o + "/caf&#233;", o + "/q?a=1&amp;b=2",
                                                 o + "/e&#x1F600;", o + "/n&nbsp;b", o + "/kept&#39;"}));
    LoadHtmlFile(file);
    world.RunCheck();
    ASSERT_EQ(world.grid.GetCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(world.FinalPair(i), TPair("", "excluded")) << world.BookmarkAt(i)->Url();
    EXPECT_EQ(world.BookmarkAt(5)->Url(), o + "/kept'");
    EXPECT_EQ(world.FinalPair(5), TPair("", "OK"));
    EXPECT_EQ(Targets(server), std::multiset<std::string>({"/kept'"}));
}

// A browser source's addresses are no HTML: whatever references they hold
// are part of the address, so the results stored for them find their rows
// and are written back as they were.
TEST(LinkReferencesStored, AnOldLastStatusFileRestoresItsRows) {
    CheckWorld world;
    Engine().DataDir = world.env.AppDataFolder();
    QDir().mkpath(QString::fromStdString(Engine().DataDir + "/data"));
    const std::string stored =
        "https://a.test/?x=1&amp;y=2\t404\tfile not found\r\n"
        "https://a.test/wiki/Ender&#39;s_Game\t\tOK\r\n"
        "https://a.test/caf&#233;\t500\terror\r\n";
    bvtest::WriteFileBytes(Engine().DataDir + "/data/Chrome.dat", stored);
    const std::string bookmarks = world.env.Dir().File("Bookmarks");
    bvtest::WriteFileBytes(bookmarks,
                           R"json({"roots": {"bookmark_bar": {"children": [)json"
                           R"json({"name": "1", "type": "url", "url": "https://a.test/?x=1&amp;y=2"},)json"
                           R"json({"name": "2", "type": "url", "url": "https://a.test/wiki/Ender&#39;s_Game"},)json"
                           R"json({"name": "3", "type": "url", "url": "https://a.test/caf&#233;"})json"
                           R"json(], "name": "Bar", "type": "folder"}}})json");
    Engine().BookmarkChrome = bookmarks;
    Engine().CurrentSource = std::string(kSourceChrome);
    LoadLastStatus(kSourceChrome);
    LoadBookmarks();
    ASSERT_EQ(world.grid.GetCount(), 3);
    EXPECT_EQ(world.FinalPair(0), TPair("404", "file not found"));
    EXPECT_EQ(world.FinalPair(1), TPair("", "OK"));
    EXPECT_EQ(world.FinalPair(2), TPair("500", "error"));
    SaveLastStatus(kSourceChrome);
    EXPECT_EQ(bvtest::ReadFileBytes(Engine().DataDir + "/data/Chrome.dat"), stored);
}

TEST(LinkReferencesMetaRefresh, TheRefreshAddressIsReadOnce) {
    std::int32_t delay = 0;
    EXPECT_EQ(GetMetaRefreshUrl("<meta http-equiv=\"refresh\" content=\"5; URL=/a?x=1&amp;amp;y=&#233;\">",
                                "http://h/p.htm", delay),
              "http://h/a?x=1&amp;y=\xC3\xA9");
    EXPECT_EQ(delay, 5);
    EXPECT_EQ(GetMetaRefreshUrl("<meta http-equiv=\"refresh\" content=\"0; url=caf&#233\">", "http://h/d/p.htm", delay),
              "http://h/d/caf\xC3\xA9");
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
