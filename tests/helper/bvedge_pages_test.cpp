// What the helper's form reports for pages of the test server, loaded in the
// real headless Chromium: status, final URL, the first response's header
// lines and the page's HTML, as the runner reads them back.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "edge_form_fixture.h"
#include "support/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using bvtest::HttpResponseBytes;
using bvtest::THttpRequestRecord;
using bvtest::THttpScript;
using bvtest::THttpTestServer;

constexpr const char* kPage = "<html><body><p>The page text.</p><img src=\"/img\"></body></html>";

struct TPageCase {
    std::string name;
    std::string target;
    std::int32_t status;
    // The URL reported: "" for none, else the server's URL of this target.
    std::string finalTarget;
    // The exact header text, when given; else only what must and must not
    // be in it.
    std::optional<std::string> headers;
    std::vector<std::string> headersHave;
    std::vector<std::string> headersLack;
    // Text the HTML must hold; empty: no HTML at all.
    std::string htmlHas;
};

class EdgePagesTest : public bvtest::EdgeFormTest {
protected:
    void SetUp() override {
        const std::string page = kPage;
        server.Answer("/page", THttpScript::Response(200, {"Content-Type: text/html", "X-Doc: 1"}, page));
        server.Answer("/img", THttpScript::Response(200, {"Content-Type: image/gif", "X-Sub: 1"}, "GIF89a"));
        server.Answer("/missing", THttpScript::Response(404, {"Content-Type: text/html", "Set-Cookie: a=1; Path=/",
                                                              "Set-Cookie: b=2; Path=/"},
                                                        "<p>not here</p>"));
        // A bot wall: a client without the browser's hints gets a 403.
        server.AnswerWith("/wall", [](const THttpRequestRecord& r) {
            if (r.Header("sec-ch-ua").empty())
                return THttpScript::Response(403, {"Content-Type: text/html"}, "<p>bots keep out</p>");
            return THttpScript::Response(200, {"Content-Type: text/html"}, "<p>Welcome, browser.</p>");
        });
        server.Answer("/hop1", THttpScript::Redirect(302, "/hop2"));
        server.Answer("/hop2", THttpScript::Redirect(301, "/landed"));
        server.Answer("/landed", THttpScript::Response(200, {"Content-Type: text/html", "X-Landed: yes"},
                                                       "<p>Landed after two hops.</p>"));
        // The engine takes this for a 200 without reason text.
        const std::string nonsense = "<html><body><p>Behind a broken status line.</p></body></html>";
        server.Answer("/nonsense", THttpScript().Send("HTTP/1.1 abc nonsense\r\nContent-Type: text/html\r\n"
                                                      "Content-Length: " +
                                                      std::to_string(nonsense.size()) + "\r\n\r\n" + nonsense));
        server.Answer("/archive",
                      THttpScript::Response(200,
                                            {"Content-Type: application/zip",
                                             "Content-Disposition: attachment; filename=\"bv-download.zip\""},
                                            "PK\x03\x04 not really a zip"));
    }

    // A file of that name anywhere below the folder (or only in it).
    static bool FileNamed(const std::string& folder, const std::string& name, bool recursive) {
        std::error_code ec;
        if (!fs::exists(folder, ec)) return false;
        if (!recursive) return fs::exists(fs::path(folder) / name, ec);
        for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (it->path().filename().string().find(name) != std::string::npos) return true;
        }
        return false;
    }

    THttpTestServer server;
};

TEST_F(EdgePagesTest, StatusFinalUrlHeadersAndHtmlOfEachPage) {
    const std::string pageLength = "Content-Length: " + std::to_string(std::string(kPage).size());
    const std::vector<TPageCase> cases = {
        // The document's lines in the server's order; the image's never.
        {"page",
         "/page",
         200,
         "/page",
         "Content-Type: text/html\r\nX-Doc: 1\r\n" + pageLength + "\r\n",
         {},
         {"X-Sub"},
         "The page text."},
        {"404",
         "/missing",
         404,
         "/missing",
         std::nullopt,
         {"Set-Cookie: a=1; Path=/\r\n", "Set-Cookie: b=2; Path=/\r\n"},
         {},
         ""},
        {"bot wall", "/wall", 200, "/wall", std::nullopt, {}, {}, "Welcome, browser."},
        {"redirects",
         "/hop1",
         200,
         "/landed",
         std::nullopt,
         {"X-Landed: yes\r\n"},
         {"Location"},
         "Landed after two hops."},
        // It fails in the program's own HTTP client, and so it does here.
        {"broken status line", "/nonsense", 0, "/nonsense", std::nullopt, {}, {}, ""},
        // Nothing is committed by a download: the job's URL is reported.
        {"download", "/archive", 200, "/archive", std::nullopt, {}, {}, "<body>"},
    };
    for (const TPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bvtest::TEdgeOutcome r = Run(server.Url(c.target));
        ASSERT_TRUE(r.closed);
        EXPECT_TRUE(r.marker);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.finalUrl, c.finalTarget.empty() ? "" : server.Url(c.finalTarget));
        if (c.headers) {
            EXPECT_EQ(r.headers, *c.headers);
        }
        for (const std::string& line : c.headersHave) EXPECT_NE(r.headers.find(line), std::string::npos) << r.headers;
        for (const std::string& text : c.headersLack) EXPECT_EQ(r.headers.find(text), std::string::npos) << r.headers;
        if (c.htmlHas.empty()) {
            EXPECT_EQ(r.html, "");
            EXPECT_EQ(r.rawMem, "Og==");
        } else {
            EXPECT_NE(r.html.find(c.htmlHas), std::string::npos) << r.html;
        }
    }
    // The browser sends its hints, so the wall never turned it away.
    for (const THttpRequestRecord& r : server.Requests()) {
        if (r.target == "/wall") {
            EXPECT_FALSE(r.Header("sec-ch-ua").empty());
        }
    }
    // The download was refused: no file anywhere the browser might put it.
    EXPECT_FALSE(FileNamed(std::getenv("HOME"), "bv-download", true));
    EXPECT_FALSE(FileNamed(CacheDir(), "bv-download", true));
    EXPECT_FALSE(FileNamed(fs::current_path().string(), "bv-download.zip", false));
}

}  // namespace
