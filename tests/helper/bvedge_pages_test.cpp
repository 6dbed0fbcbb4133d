// What the helper's form reports for pages of the test server, loaded in the
// real headless Chromium: status, final URL, the first response's header
// lines and the page's HTML, as the runner reads them back.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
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

// What a server learns of the browser from one request: who it says it is,
// its client hints and its cookies (and what a script told in the target).
struct TIdentity {
    std::string target;
    std::string userAgent;
    std::string language;
    // Every Sec-CH-* line, names in lower case, in name order.
    std::vector<std::string> hints;
    std::string cookie;
    bool operator==(const TIdentity& o) const = default;
};

std::ostream& operator<<(std::ostream& out, const TIdentity& id) {
    out << id.target << " | UA " << id.userAgent << " | lang " << id.language << " | cookie " << id.cookie;
    for (const std::string& hint : id.hints) out << " | " << hint;
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The requests of the identity pages, in target order (the order of a
// page's requests may vary from run to run).
std::vector<TIdentity> IdentitiesSeen(const THttpTestServer& server) {
    std::vector<TIdentity> seen;
    for (const THttpRequestRecord& r : server.Requests()) {
        if (!r.target.starts_with("/who")) continue;
        TIdentity id{r.target, r.Header("user-agent"), r.Header("accept-language"), {}, r.Header("cookie")};
        for (const std::string& line : r.HeaderLines()) {
            const std::size_t colon = line.find(':');
            const std::string name = Lower(line.substr(0, colon));
            if (colon != std::string::npos && name.starts_with("sec-ch-"))
                id.hints.push_back(name + line.substr(colon));
        }
        std::sort(id.hints.begin(), id.hints.end());
        seen.push_back(id);
    }
    std::stable_sort(seen.begin(), seen.end(),
                     [](const TIdentity& a, const TIdentity& b) { return a.target < b.target; });
    return seen;
}

// Sets a cookie, then loads a picture whose query tells what the script
// sees: the graphics the page can draw with and the navigator's identity.
constexpr const char* kIdentityScript = R"js(
document.cookie = 'script=3; path=/';
const gl = document.createElement('canvas').getContext('webgl');
const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
const seen = ['webgl:' + (gl ? gl.getParameter(gl.VERSION) : 'none'),
              info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'no renderer info',
              'webgl2:' + !!document.createElement('canvas').getContext('webgl2'),
              'webdriver:' + navigator.webdriver, 'languages:' + navigator.languages,
              'platform:' + navigator.platform, 'vendor:' + navigator.vendor];
const picture = new Image();
picture.src = '/who-picture?' + encodeURIComponent(seen.join('|'));
document.body.append(picture);
)js";

// A redirect that sets a cookie, then a page that sets another, asks for
// the browser's detailed hints (and insists on one of them before it
// answers), sets a third cookie from its script and then loads a picture.
void ServeIdentityPages(THttpTestServer& server) {
    server.Answer("/who", THttpScript::Redirect(302, "/who-page", {"Set-Cookie: hop=1; Path=/"}));
    server.Answer("/who-page",
                  THttpScript::Response(200,
                                        {"Content-Type: text/html", "Set-Cookie: page=2; Path=/",
                                         "Accept-CH: Sec-CH-UA-Full-Version-List, Sec-CH-UA-Platform-Version, "
                                         "Sec-CH-UA-Arch, Sec-CH-UA-Model, Sec-CH-UA-Bitness",
                                         "Critical-CH: Sec-CH-UA-Full-Version-List"},
                                        std::string("<html><body><p>Who are you?</p><script>") + kIdentityScript +
                                            "</script></body></html>"));
    server.AnswerOthersWith([](const THttpRequestRecord& r) {
        if (r.target.starts_with("/who-picture?"))
            return THttpScript::Response(200, {"Content-Type: image/gif"}, "GIF89a");
        return THttpScript::Response(404, {"Content-Type: text/html"}, "<p>not here</p>");
    });
}

// The page's DOM as the browser prints it when it runs as the helper talks
// to it (headless, its DevTools pipe on fds 3 and 4) with nothing else on
// its command line, on fresh data of its own; empty when it printed none.
std::string PlainBrowserDom(const std::string& url, const std::string& dataDir) {
    int commands[2];
    if (::pipe2(commands, O_CLOEXEC) != 0) return {};
    const int events = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    QStringList args = {"--headless", "--remote-debugging-pipe", "--user-data-dir=" + QString::fromStdString(dataDir),
                        "--dump-dom", QString::fromStdString(url)};
    // The sandbox refuses to run as root.
    if (::geteuid() == 0) args.prepend("--no-sandbox");
    QProcess browser;
    browser.setStandardErrorFile(QProcess::nullDevice());
    browser.setChildProcessModifier([&] {
        // No command ever comes; the events go nowhere.
        const int in = ::fcntl(commands[0], F_DUPFD, 10);
        const int out = ::fcntl(events, F_DUPFD, 10);
        ::dup2(in, 3);
        ::dup2(out, 4);
    });
    browser.start("chromium", args);
    ::close(commands[0]);
    ::close(events);
    QByteArray dom;
    QElapsedTimer timer;
    timer.start();
    while (!dom.contains("</html>") && browser.state() != QProcess::NotRunning && timer.elapsed() < 90000) {
        browser.waitForReadyRead(1000);
        dom += browser.readAllStandardOutput();
    }
    // A browser on a pipe stays until the pipe closes.
    ::close(commands[1]);
    if (!browser.waitForFinished(30000)) {
        browser.kill();
        browser.waitForFinished();
    }
    return (dom + browser.readAllStandardOutput()).toStdString();
}

TEST_F(EdgePagesTest, ThePageSeesTheBrowsersOwnUserAgentHintsAndCookies) {
    // What the browser shows a page by itself is what the helper's browser,
    // with all its switches, must show.
    THttpTestServer plainServer;
    ServeIdentityPages(plainServer);
    ASSERT_NE(PlainBrowserDom(plainServer.Url("/who"), dir.File("plain")).find("Who are you?"), std::string::npos);
    const std::vector<TIdentity> expected = IdentitiesSeen(plainServer);

    ServeIdentityPages(server);
    const bvtest::TEdgeOutcome r = Run(server.Url("/who"));
    ASSERT_TRUE(r.closed);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.html.find("Who are you?"), std::string::npos);

    // Not an empty comparison: the plain browser told who it is, sent the
    // hints it was asked for and all three cookies with the picture, whose
    // query holds what its script saw.
    ASSERT_FALSE(expected.empty());
    const TIdentity& picture = expected.back();
    ASSERT_TRUE(picture.target.starts_with("/who-picture?webgl%3A")) << picture;
    EXPECT_FALSE(picture.userAgent.empty());
    for (const char* cookie : {"hop=1", "page=2", "script=3"})
        EXPECT_NE(picture.cookie.find(cookie), std::string::npos) << picture;
    EXPECT_TRUE(std::any_of(picture.hints.begin(), picture.hints.end(), [](const std::string& h) {
        return h.starts_with("sec-ch-ua-full-version-list:");
    })) << picture;

    const std::vector<TIdentity> seen = IdentitiesSeen(server);
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << "request " << i;
}

}  // namespace
