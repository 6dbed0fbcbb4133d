// Links of real pages through the real readers and the crawl (tokenizer,
// link resolution and the request the check sends), against what a browser
// does with them: a link with a scheme of its own is never a path of the
// page and is not requested; markup inside script, template, textarea,
// title and style text links nothing; a page the server calls HTML is
// crawled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "check_test_world.h"
#include "engine/check/crawl_page.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "foundation/string_routines.h"
#include "support/test_support.h"

namespace {

using bvtest::CheckWorld;
using bvtest::THttpScript;
using bvtest::THttpTestServer;
using Strings = std::vector<std::string>;

THttpScript Html(const std::string& body) {
    return THttpScript::Response(200, {"Content-Type: text/html; charset=utf-8"}, body);
}

// The page of a case: a control link first (so that markup which never ends
// cannot hide it), then the markup.
std::string CasePage(const std::string& markup) {
    return "<!DOCTYPE html><html><head><title>Links</title></head><body><p>Some text.</p>"
           "<a href=\"ctl.htm\">control</a>" +
           markup + "</body></html>";
}

// "{origin}" in the text replaced by the server's origin.
std::string WithOrigin(const std::string& text, const THttpTestServer& server) {
    return StrReplaceAll(text, "{origin}", server.Origin(), false);
}

struct TLinkCase {
    std::string name;
    std::string markup;
    // The request targets a browser sends for the markup on the page
    // http://<server>/dir/page.htm, the control link's aside.
    Strings requests;
    // The rows the HTML-file reader gives for it on a local page, "{dir}"
    // standing for the page's folder URL, the control row aside; a row
    // ending in "*" is given by its beginning.
    Strings rows;
    // The rows can be checked without naming a host other than the server.
    bool checkRows = true;
};

// The two cases of a link with a scheme: as written in lower and in upper
// case. A browser requests nothing for it and holds it as written.
void AddSchemeCases(std::vector<TLinkCase>& cases, const std::string& link) {
    std::string upper = link;
    for (std::size_t i = 0; i < upper.size() && upper[i] != ':'; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    for (const std::string& l : {link, upper}) cases.push_back({l, "<a href=\"" + l + "\">x</a>", {}, {l}});
}

std::vector<TLinkCase> LinkCases() {
    std::vector<TLinkCase> cases;
    for (const char* link : {"about:blank", "data:text/plain,hello", "sms:+15550100?body=hi", "skype:echo123?call",
                             "geo:47.37,8.54", "callto:+15550100", "fax:+15550100", "urn:isbn:0451450523",
                             "bitcoin:1BoatSLRHtKNngkdXEeobR76b53LETtpyT?amount=1", "blob:{origin}/5e9c-11",
                             "magnet:?xt=urn:btih:abc&dn=x", "x-app+v1.2:open/a"})
        AddSchemeCases(cases, link);
    const std::vector<TLinkCase> more = {
        {"empty iframe and frame", "<iframe src=\"about:blank\"></iframe><frame src=\"ABOUT:Blank\">", {}, {}},
        {"data: link holding an address",
         "<a href='data:text/html,<script>fetch(\"{origin}/inner\")</script>'>x</a>",
         {},
         {"data:text/html,<script>fetch(\"{origin}/inner\")</script>"}},
        {"data: link holding an address, written with references",
         "<a href=\"data:text/html,&lt;script&gt;fetch(&quot;{origin}/inner&quot;)&lt;/script&gt;\">x</a>",
         {},
         {"data:text/html,*"}},
        {"script string",
         "<script>var s = '<a href=\"in-script.htm\">x</a><img src=\"in-script.png\">';</script>",
         {},
         {}},
        {"script template",
         "<script type=\"text/template\"><a href=\"<%= item.url %>\">x</a><a href=\"{{url}}\">y</a>"
         "<img src=\"{{img}}\"></script>",
         {},
         {}},
        {"template element",
         "<template><a href=\"t.htm\">x</a><img src=\"t.png\"><link rel=\"stylesheet\" href=\"t.css\">"
         "<script src=\"t.js\"></script></template>",
         {},
         {}},
        {"textarea", "<textarea><a href=\"ta.htm\">x</a><img src=\"ta.png\"></textarea>", {}, {}},
        {"title in the body", "<TITLE>About <a href=\"ti.htm\">x</a></TITLE>", {}, {}},
        {"style text: its import is a style sheet, its markup nothing",
         "<style>/* <a href=\"st.htm\">1</a> <b>2</b> <i>3</i> <u>4</u> */ @import url(s.css);</style>",
         {"/dir/s.css"},
         {}},
        {"script with its own source", "<script src=\"app.js\"></script>", {"/dir/app.js"}, {"{dir}app.js"}},
        {"same scheme, root-relative", "<a href=\"http:/x/\">x</a>", {"/x/"}, {"http://x/"}, false},
        {"same scheme, relative", "<a href=\"http:y.htm\">x</a>", {"/dir/y.htm"}, {"http://y.htm"}, false},
        {"same scheme in upper case, with a query",
         "<a href=\"HTTP:y.htm?q=1\">x</a>",
         {"/dir/y.htm?q=1"},
         {"HTTP://y.htm?q=1"},
         false},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

// The request targets of the server, sorted, without the page and the control
// link; controlSeen tells whether the control link was requested.
Strings RequestsBeside(const THttpTestServer& server, const std::string& page, const std::string& control,
                       bool& controlSeen) {
    Strings targets;
    controlSeen = false;
    for (const bvtest::THttpRequestRecord& r : server.Requests()) {
        if (r.target == control) controlSeen = true;
        if (r.target != page && r.target != control) targets.push_back(r.target);
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}

TEST(LinkSchemesAndRawText, CrawlRequestsWhatABrowserRequests) {
    for (const TLinkCase& c : LinkCases()) {
        SCOPED_TRACE(c.name);
        THttpTestServer server;
        server.Answer("/dir/page.htm", Html(CasePage(WithOrigin(c.markup, server))));
        server.AnswerOthersWith([](const bvtest::THttpRequestRecord&) { return Html(bvtest::NormalPage()); });
        CheckWorld world;
        TEngineState& s = Engine();
        s.CurrentSource = std::string(kSourceWebsite);
        s.CrawlRootUrl = server.Url("/dir/page.htm");
        s.CrawlLinkDepth = 1;
        world.AddRows({s.CrawlRootUrl});
        world.RunCheck();

        bool controlSeen = false;
        Strings expected = c.requests;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(RequestsBeside(server, "/dir/page.htm", "/dir/ctl.htm", controlSeen), expected);
        EXPECT_TRUE(controlSeen);
    }
}

TEST(LinkSchemesAndRawText, HtmlFileRowsAreTheLinksABrowserHolds) {
    for (const TLinkCase& c : LinkCases()) {
        SCOPED_TRACE(c.name);
        THttpTestServer server;
        CheckWorld world;
        const std::string file = world.env.Dir().File("page.htm");
        const std::string dir = "file://" + world.env.Dir().File("");
        // A mail link beside the markup: the rows of other schemes are
        // handled as it is.
        const std::string mail = "mailto:someone@mail.invalid";
        bvtest::WriteFileBytes(file, CasePage(WithOrigin(c.markup, server) + "<a href=\"" + mail + "\">m</a>"));
        Engine().CurrentSource = std::string(kSourceHtmlFile);
        Engine().CmdLineFile = file;
        LoadBookmarks();

        Strings rows;
        int mailRow = -1;
        for (int i = 0; i < world.grid.GetCount(); ++i) {
            const std::string url = world.BookmarkAt(i)->Url();
            if (url == mail) mailRow = i;
            if (url != mail && url != dir + "ctl.htm") rows.push_back(url);
        }
        Strings expected;
        for (const std::string& row : c.rows) {
            std::string want = StrReplaceAll(WithOrigin(row, server), "{dir}", dir, false);
            const std::size_t k = expected.size();
            if (want.ends_with('*') && k < rows.size() && rows[k].starts_with(want.substr(0, want.size() - 1)))
                want = rows[k];
            expected.push_back(want);
        }
        EXPECT_EQ(rows, expected);
        ASSERT_GE(mailRow, 0);
        if (!c.checkRows) continue;

        // Checked, the rows of other schemes end as the mail link does, and
        // nothing is requested.
        world.RunCheck();
        EXPECT_EQ(server.RequestCount(), 0);
        for (int i = 0; i < world.grid.GetCount(); ++i) {
            const std::string url = world.BookmarkAt(i)->Url();
            if (std::find(rows.begin(), rows.end(), url) != rows.end() && !url.starts_with("file:")) {
                EXPECT_EQ(world.FinalPair(i), world.FinalPair(mailRow)) << url;
            }
        }
    }
}

// A browser's bookmark export holds a data: bookmark whose text names an
// address: one data: row, and nothing but the ordinary bookmark requested.
TEST(LinkSchemesAndRawText, DataBookmarkIsOneRowAndRequestsNothing) {
    THttpTestServer server;
    server.AnswerOthersWith([](const bvtest::THttpRequestRecord&) { return Html(bvtest::NormalPage()); });
    CheckWorld world;
    const std::string escaped =
        "data:text/html,&lt;script&gt;fetch(&quot;" + server.Url("/inner") + "&quot;)&lt;/script&gt;";
    const std::string file = world.env.Dir().File("bookmarks.html");
    bvtest::WriteFileBytes(file,
                           "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- DO NOT EDIT! -->\n"
                           "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
                           "    <DT><A HREF=\"" +
                               escaped +
                               "\" ADD_DATE=\"1\">Script</A>\n"
                               "    <DT><A HREF=\"" +
                               server.Url("/ok") +
                               "\" ADD_DATE=\"1\">Ok</A>\n"
                               "</DL><p>\n");
    Engine().CurrentSource = std::string(kSourceHtmlFile);
    Engine().CmdLineFile = file;
    LoadBookmarks();
    ASSERT_EQ(world.grid.GetCount(), 2);
    EXPECT_EQ(world.BookmarkAt(0)->Url().rfind("data:text/html,", 0), 0u) << world.BookmarkAt(0)->Url();
    world.RunCheck();
    Strings targets;
    for (const bvtest::THttpRequestRecord& r : server.Requests()) targets.push_back(r.target);
    EXPECT_EQ(targets, Strings{"/ok"});
}

// The Content-Type decides whether a page is HTML; only without one that
// says so do the page's own marks decide.
TEST(LinkSchemesAndRawText, PageTheServerCallsHtmlIsCrawled) {
    struct TCase {
        std::string contentType;
        std::string body;
        bool crawled;
    };
    const std::string bare = "<p>Legal HTML without its optional tags: <a href=\"/next.htm\">next</a></p>";
    const std::string marked = "<html><body>" + bare + "</body></html>";
    const std::vector<TCase> cases = {
        {"Content-Type: text/html; charset=utf-8", bare, true},
        {"Content-Type: TEXT/HTML", bare, true},
        {"Content-Type: application/xhtml+xml", bare, true},
        {"", bare, false},
        {"Content-Type: text/plain", bare, false},
        {"Content-Type: text/plain", marked, true},
        {"", marked, true},
        // A JSON body is no page whatever its type.
        {"Content-Type: text/html", "{\"a\": \"<a href='/next.htm'>\"}", false},
    };
    for (const TCase& c : cases) {
        CheckWorld world;
        TEngineState& s = Engine();
        s.CurrentSource = std::string(kSourceWebsite);
        s.CrawlRootUrl = "http://www.site.test/";
        s.CrawlLinkDepth = 2;
        world.AddRows({s.CrawlRootUrl});
        TBookmark* page = world.BookmarkAt(0);
        page->UrlAfterCheck = s.CrawlRootUrl;
        CrawlPage(page, "HTTP/1.1 200 OK\r\n" + c.contentType + "\r\n", c.body);
        Strings added;
        for (int i = 1; i < world.grid.GetCount(); ++i) added.push_back(world.BookmarkAt(i)->Url());
        EXPECT_EQ(added, c.crawled ? Strings{"http://www.site.test/next.htm"} : Strings{})
            << c.contentType << " | " << c.body;
    }
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
