#include "engine/http/my_win_inet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "body_fixtures.h"
#include "foundation/string_case.h"
#include "support/http_test_server.h"

namespace {

using bvtest::HttpResponseBytes;
using bvtest::THttpScript;
using bvtest::THttpTestServer;

struct TLogLine {
    int level;
    std::string text;
};

class MyWinInetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bvtest::InitHttpTestProcess();
        BuildLowerCaseTable();
    }

    // Set up as the check worker sets up its client, logging into log_.
    void Prepare(TMyWinInet& client, const std::string& url) {
        client.Url = url;
        client.Timeout = 60;
        client.AcceptLanguage = "en";
        client.UsePreconfigProxy = true;
        client.UseWinInetCookies = false;
        client.OnLog = [this](TMyWinInet&, std::uint8_t level, const std::string& text) {
            std::lock_guard guard(lock_);
            log_.push_back({level, text});
        };
    }

    std::vector<std::string> Texts() const {
        std::lock_guard guard(lock_);
        std::vector<std::string> texts;
        for (const TLogLine& l : log_) texts.push_back(l.text);
        return texts;
    }
    int Count(const std::string& text) const {
        std::lock_guard guard(lock_);
        int n = 0;
        for (const TLogLine& l : log_) n += l.text == text;
        return n;
    }
    int LevelOf(const std::string& text) const {
        std::lock_guard guard(lock_);
        for (const TLogLine& l : log_)
            if (l.text == text) return l.level;
        return -1;
    }
    // Lines that hold the text anywhere.
    int CountHolding(const std::string& text) const {
        std::lock_guard guard(lock_);
        int n = 0;
        for (const TLogLine& l : log_) n += l.text.find(text) != std::string::npos;
        return n;
    }
    void ClearLog() {
        std::lock_guard guard(lock_);
        log_.clear();
    }

    mutable std::mutex lock_;
    std::vector<TLogLine> log_;
};

const char* const kBrowserHeaders[] = {
    "upgrade-insecure-requests: 1",
    "dnt: 1",
    "user-agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/137.0.0.0 Safari/537.36",
    "cache-control: max-age=0",
    "accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8,"
    "application/signed-exchange;v=b3;q=0.9",
    "sec-fetch-site: none",
    "sec-fetch-mode: navigate",
    "sec-fetch-user: ?1",
    "sec-fetch-dest: document",
    "accept-encoding: gzip, deflate, br",
    "accept-language: en",
};

TEST_F(MyWinInetTest, PlainPageGivesTheFullLogAndTheBrowserHeaderSet) {
    THttpTestServer server;
    const std::string body = "<html><title>Hello</title></html>";
    server.Answer("/page", THttpScript::Response(200, {"Content-Type: text/html"}, body));
    TMyWinInet client;
    Prepare(client, server.Url("/page"));

    ASSERT_TRUE(client.Get());
    EXPECT_EQ(client.ErrorCode, 0);
    EXPECT_EQ(client.StatusCode, 200);
    EXPECT_EQ(client.Content, body);
    EXPECT_EQ(client.Url, server.Url("/page"));
    EXPECT_FALSE(client.Redirected);

    ASSERT_EQ(server.RequestCount(), 1);
    const bvtest::THttpRequestRecord request = server.Requests()[0];
    // The browser-like header set in its order, after the Host line, and nothing else.
    std::vector<std::string> expectedHeaders{"Host: 127.0.0.1:" + std::to_string(server.Port())};
    expectedHeaders.insert(expectedHeaders.end(), std::begin(kBrowserHeaders), std::end(kBrowserHeaders));
    EXPECT_EQ(request.HeaderLines(), expectedHeaders);
    EXPECT_EQ(request.headerBlock.substr(0, request.headerBlock.find("\r\n")), "GET /page HTTP/1.1");

    std::vector<std::string> expected{
        "cmd> Open (InternetOpen)",
        "cmd> Open done",
        "cmd> Connect (InternetConnect) - " + server.Url("/page"),
        "cmd> Connect done",
        "cmd> Open request (HttpOpenRequest)",
        "cmd> Open request done",
        "cmd> Set additional headers",
        "cmd> Send GET request (HttpSendRequest)",
        "cmd> Send request done",
        "hdr> HTTP/1.1 200 OK",
        "hdr> Content-Type: text/html",
        "hdr> Content-Length: " + std::to_string(body.size()),
        "hdr> GET /page HTTP/1.1",
    };
    for (const std::string& line : expectedHeaders) expected.push_back("hdr> " + line);
    expected.push_back("Statuscode: 200");
    expected.push_back("ZOV> done (InternetQueryDataAvailable / BytesToRead = 0)");
    expected.push_back("cmd> Read file, total len=" + std::to_string(body.size()));
    expected.push_back("cmd> Close");
    EXPECT_EQ(Texts(), expected);
    for (const TLogLine& l : log_) EXPECT_EQ(l.level, 0) << l.text;

    // The response header text: response headers, then the request headers.
    EXPECT_EQ(client.ResponseHeaders.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", 0), 0u);
    EXPECT_NE(client.ResponseHeaders.find("\r\nGET /page HTTP/1.1\r\nHost: "), std::string::npos);
    EXPECT_EQ(client.ResponseHeaders.substr(client.ResponseHeaders.size() - 19), "accept-language: en");
}

TEST_F(MyWinInetTest, AFailedSendLogsItsReasonAndEndsAtOnce) {
    bvtest::TRefusedPort refused;
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(refused.Port()) + "/x";
    THttpTestServer server;
    server.Answer("/hangup", THttpScript().Close());
    server.Answer("/to-refused", THttpScript::Redirect(302, refusedUrl));
    struct Case {
        std::string url;
        std::string failedUrl;
        std::string errorLine;
    } const cases[] = {
        {refusedUrl, refusedUrl, "error> send failed (12029): connection refused"},
        {"http://nothing.invalid/x", "http://nothing.invalid/x", "error> send failed (12007): host not found"},
        {"https://nothing.invalid/x", "https://nothing.invalid/x", "error> send failed (12007): host not found"},
        {server.Url("/hangup"), server.Url("/hangup"),
         "error> send failed (12152): connection closed without an answer"},
        // The hop that fails leaves no status and no headers of the hop before.
        {server.Url("/to-refused"), refusedUrl, "error> send failed (12029): connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ClearLog();
        TMyWinInet client;
        Prepare(client, c.url);
        EXPECT_FALSE(client.Get());
        EXPECT_EQ(client.ErrorCode, 3);
        EXPECT_EQ(client.StatusCode, 0);
        EXPECT_EQ(client.ResponseHeaders, "");
        EXPECT_EQ(client.Url, c.failedUrl);
        const std::vector<std::string> texts = Texts();
        ASSERT_GE(texts.size(), 3u);
        // The send is the last step: no header report, no body queries.
        EXPECT_EQ(texts[texts.size() - 3], "cmd> Send GET request (HttpSendRequest)");
        EXPECT_EQ(texts[texts.size() - 2], c.errorLine);
        EXPECT_EQ(texts.back(), "cmd> Close");
        EXPECT_EQ(LevelOf(c.errorLine), 1);
        EXPECT_EQ(CountHolding("error>"), 1);
        EXPECT_EQ(CountHolding("Sleep"), 0);
        EXPECT_EQ(CountHolding("InternetQueryDataAvailable"), 0);
        EXPECT_EQ(Count("cmd> Send request done"), c.url == c.failedUrl ? 0 : 1);
    }
}

TEST_F(MyWinInetTest, HandlesThatCannotBeOpenedGiveErrorCode1) {
    THttpTestServer server;
    server.Answer("/hop", THttpScript::Redirect(302, "/next"));
    struct Case {
        const char* name;
        std::string url;
        TInetHandleKind failing;
        int failOnOpen;  // 0: none injected; n: the n-th open of that handle fails
        std::string exitLine;
        std::int32_t status;
    } const cases[] = {
        {"empty host", "http://:8080/page", TInetHandleKind::Session, 0, "ZOV> exit (hConnect=nil)", 0},
        {"session", server.Url("/hop"), TInetHandleKind::Session, 1, "ZOV> exit (hSession=nil)", 0},
        {"connection", server.Url("/hop"), TInetHandleKind::Connection, 1, "ZOV> exit (hConnect=nil)", 0},
        {"request", server.Url("/hop"), TInetHandleKind::Request, 1, "ZOV> exit (hRequest=nil)", 0},
        {"request of the second hop", server.Url("/hop"), TInetHandleKind::Request, 2,
         "ZOV> exit (hRequest=nil)", 302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        TMyWinInet client;
        Prepare(client, c.url);
        int opens = 0;
        client.FailHandleOpen = [&](TInetHandleKind kind) {
            return kind == c.failing && ++opens == c.failOnOpen;
        };
        EXPECT_FALSE(client.Get());
        EXPECT_EQ(client.ErrorCode, 1);
        EXPECT_TRUE(client.HandleFailed);
        EXPECT_EQ(client.StatusCode, c.status);
        EXPECT_EQ(Count(c.exitLine), 1);
        EXPECT_EQ(Texts().back(), "cmd> Close");
        EXPECT_EQ(client.hSession.load(), nullptr);
        EXPECT_EQ(client.hConnect.load(), nullptr);
        EXPECT_EQ(client.hRequest.load(), nullptr);
    }
    EXPECT_EQ(server.RequestCount("/next"), 0);
}

TEST_F(MyWinInetTest, DeadlineDuringASlowSendGivesErrorCode6) {
    THttpTestServer server;
    server.Answer("/slow", THttpScript().Delay(20000).Send(HttpResponseBytes(200, {}, "late")));
    TMyWinInet client;
    Prepare(client, server.Url("/slow"));
    client.Timeout = 1;
    EXPECT_FALSE(client.Get());
    EXPECT_EQ(client.ErrorCode, 6);
    EXPECT_EQ(client.StatusCode, 0);
    EXPECT_EQ(Count("error> timeout #6"), 1);
    EXPECT_EQ(LevelOf("error> timeout #6"), 3);
    EXPECT_EQ(Texts().back(), "cmd> Close");
}

TEST_F(MyWinInetTest, AbortBetweenTwoHopsGivesErrorCode5) {
    THttpTestServer server;
    server.Answer("/first", THttpScript::Redirect(302, "/second"));
    TMyWinInet client;
    Prepare(client, server.Url("/first"));
    std::atomic<bool> abort{false};
    client.OnLog = [&](TMyWinInet&, std::uint8_t, const std::string& text) {
        if (text == "ZOV> done (relocation available)") abort = true;
    };
    client.OnCheckAbort = [&](TMyWinInet&, bool& a) { a = abort.load(); };
    EXPECT_FALSE(client.Get());
    EXPECT_EQ(client.ErrorCode, 5);
    EXPECT_EQ(client.StatusCode, 302);
    EXPECT_TRUE(client.Redirected);
    EXPECT_EQ(client.Url, server.Url("/first"));
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(MyWinInetTest, TwentyRedirectsAreFollowedAndTheTwentyFirstIsNot) {
    THttpTestServer server;
    for (int i = 0; i < 20; ++i)
        server.Answer("/a" + std::to_string(i), THttpScript::Redirect(302, "/a" + std::to_string(i + 1)));
    server.Answer("/a20", THttpScript::Response(200, {}, "end of chain"));
    for (int i = 0; i <= 21; ++i)
        server.Answer("/b" + std::to_string(i), THttpScript::Redirect(301, server.Url("/b" + std::to_string(i + 1))));

    TMyWinInet twenty;
    Prepare(twenty, server.Url("/a0"));
    EXPECT_TRUE(twenty.Get());
    EXPECT_EQ(twenty.ErrorCode, 0);
    EXPECT_EQ(twenty.StatusCode, 200);
    EXPECT_EQ(twenty.Url, server.Url("/a20"));
    EXPECT_EQ(twenty.Content, "end of chain");
    EXPECT_TRUE(twenty.Redirected);
    EXPECT_EQ(server.RequestCount(), 21);

    EXPECT_EQ(CountHolding("error>"), 0);

    ClearLog();
    TMyWinInet more;
    Prepare(more, server.Url("/b0"));
    EXPECT_FALSE(more.Get());
    EXPECT_EQ(more.ErrorCode, 7);
    EXPECT_EQ(more.StatusCode, 301);
    EXPECT_EQ(more.Url, server.Url("/b20"));
    EXPECT_EQ(server.RequestCount(), 42);
    EXPECT_EQ(server.RequestCount("/b21"), 0);
    // After the last hop's clean-up.
    EXPECT_EQ(Texts().back(), "error> redirect failed (12156): too many redirections");
    EXPECT_EQ(LevelOf("error> redirect failed (12156): too many redirections"), 1);

    // A loop ends the same way.
    server.Answer("/loop1", THttpScript::Redirect(302, "/loop2"));
    server.Answer("/loop2", THttpScript::Redirect(302, "/loop1"));
    TMyWinInet loop;
    Prepare(loop, server.Url("/loop1"));
    EXPECT_FALSE(loop.Get());
    EXPECT_EQ(loop.ErrorCode, 7);
    EXPECT_EQ(server.RequestCount("/loop1") + server.RequestCount("/loop2"), 21);
}

TEST_F(MyWinInetTest, RedirectFormsAreResolvedAgainstTheCurrentUrl) {
    THttpTestServer server;
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
    server.Answer("/abs", THttpScript::Redirect(302, server.Url("/target?from=abs")));
    server.Answer("/dir/rel", THttpScript::Redirect(307, "next.html"));
    server.Answer("/dir/sub/up", THttpScript::Redirect(302, "../up.html"));
    server.Answer("/slashes", THttpScript::Redirect(301, "//" + hostPort + "/target?from=slashes"));
    server.Answer("/refresh", THttpScript::Response(200, {"Refresh: 0; url=/target?from=refresh"}, "page"));
    server.Answer("/refresh-late", THttpScript::Response(200, {"Refresh: 5; url=/target"}, "stays"));
    server.AnswerOthersWith([](const bvtest::THttpRequestRecord& r) {
        return THttpScript::Response(200, {"Content-Type: text/plain"}, "at " + r.target);
    });
    struct Case {
        std::string start;
        std::string final;
        std::string body;
    } const cases[] = {
        {"/abs", "/target?from=abs", "at /target?from=abs"},
        {"/dir/rel", "/dir/next.html", "at /dir/next.html"},
        {"/dir/sub/up", "/dir/up.html", "at /dir/up.html"},
        {"/slashes", "/target?from=slashes", "at /target?from=slashes"},
        {"/refresh", "/target?from=refresh", "at /target?from=refresh"},
        {"/refresh-late", "/refresh-late", "stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TMyWinInet client;
        Prepare(client, server.Url(c.start));
        EXPECT_TRUE(client.Get());
        EXPECT_EQ(client.Url, server.Url(c.final));
        EXPECT_EQ(client.Content, c.body);
        EXPECT_EQ(client.Redirected, c.start != c.final);
    }
}

TEST_F(MyWinInetTest, RedirectToTheCurrentUrlIsNoRelocation) {
    THttpTestServer server;
    server.Answer("/self", THttpScript::Redirect(302, server.Url("/self")));
    TMyWinInet client;
    Prepare(client, server.Url("/self"));
    EXPECT_TRUE(client.Get());
    EXPECT_EQ(client.StatusCode, 302);
    EXPECT_EQ(client.Content, "<html><body>moved</body></html>");
    EXPECT_FALSE(client.Redirected);
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(MyWinInetTest, CookiesSetOnOneHopAreSentOnTheNext) {
    THttpTestServer server;
    server.Answer("/c1", THttpScript::Redirect(302, "/c2", {"Set-Cookie: a=1; Path=/"}));
    server.Answer("/c2", THttpScript::Redirect(302, "/c3", {"Set-Cookie: b=2"}));
    server.Answer("/c3", THttpScript::Response(200, {}, "with cookies"));
    TMyWinInet client;
    Prepare(client, server.Url("/c1"));
    EXPECT_TRUE(client.Get());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Header("Cookie"), "");
    EXPECT_EQ(requests[1].Header("Cookie"), "a=1");
    EXPECT_EQ(requests[2].Header("Cookie"), "a=1; b=2");
    // The Cookie line comes after the browser-like set.
    EXPECT_EQ(requests[2].HeaderLines().back(), "Cookie: a=1; b=2");
    EXPECT_EQ(client.Cookies, "a=1; Path=/\r\nb=2");
    EXPECT_EQ(Count("cmd> set cookies"), 2);
    EXPECT_EQ(Count("cookie> a=1; Path=/"), 1);
}

TEST_F(MyWinInetTest, SelfSignedHttpsSucceedsAfterTheCertificateRetry) {
    THttpTestServer server(THttpTestServer::TMode::Tls);
    server.Answer("/secure", THttpScript::Response(200, {"Content-Type: text/html"}, "<p>secure</p>"));
    TMyWinInet client;
    Prepare(client, server.Url("/secure"));
    EXPECT_TRUE(client.Get());
    EXPECT_EQ(client.ErrorCode, 0);
    EXPECT_EQ(client.StatusCode, 200);
    EXPECT_EQ(client.Content, "<p>secure</p>");
    EXPECT_EQ(LevelOf("cmd> Invalid certificate detected"), 5);
    EXPECT_EQ(LevelOf("error> send failed (12045): certificate not trusted"), 1);
    // The refusal is logged where it happens, and the resend follows it.
    const std::vector<std::string> texts = Texts();
    const std::vector<std::string> send = {
        "cmd> Send GET request (HttpSendRequest)",
        "error> send failed (12045): certificate not trusted",
        "cmd> Invalid certificate detected",
        "cmd> Send request",
        "hdr> HTTP/1.1 200 OK",
    };
    EXPECT_NE(std::search(texts.begin(), texts.end(), send.begin(), send.end()), texts.end());
    EXPECT_EQ(CountHolding("error>"), 1);
    EXPECT_EQ(Count("cmd> Send request done"), 0);
    EXPECT_EQ(server.RequestCount("/secure"), 1);
}

TEST_F(MyWinInetTest, BinaryLimitStopsAfterTheFirstBlockAndSkipsDecoding) {
    const std::string gzipped = bvtest::Gzip(bvtest::SampleHtml(600));
    struct Case {
        std::string name;
        std::string body;
        std::vector<std::string> headers;
        std::string content;
        int totalRead;
        bool exceeded;
    } const cases[] = {
        {"900 bytes", std::string(900, 'n'), {}, std::string(900, 'n'), 900, false},
        {"1000 bytes", std::string(1000, 'o'), {}, std::string(1000, 'o'), 1000, false},
        {"5000 bytes", std::string(5000, 'f'), {}, std::string(1000, 'f'), 1024, true},
        {"gzip not decoded", gzipped, {"Content-Encoding: gzip"}, gzipped,
         static_cast<int>(gzipped.size()), false},
    };
    THttpTestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        std::vector<std::string> headers = c.headers;
        headers.push_back("Content-Type: application/octet-stream");
        server.Answer("/bin", THttpScript::Response(200, headers, c.body));
        TMyWinInet client;
        Prepare(client, server.Url("/bin"));
        client.OnBeforeDocDownload = [](TMyWinInet&, const std::string&, std::int32_t, std::int32_t& maxKB,
                                        bool&) { maxKB = 1; };
        EXPECT_TRUE(client.Get());
        EXPECT_EQ(client.MaxDownloadKB, 1);
        EXPECT_EQ(client.Content, c.content);
        EXPECT_EQ(Count("cmd> Read file, total len=" + std::to_string(c.totalRead)), 1);
        EXPECT_EQ(Count("ZOV> done (max download size exceeded)"), c.exceeded ? 1 : 0);
    }
}

TEST_F(MyWinInetTest, EncodedBodiesArriveDecoded) {
    const std::string page = bvtest::SampleHtml(20000);
    struct Case {
        std::string coding;
        std::string body;
        std::string line;
    } const cases[] = {
        {"gzip", bvtest::Gzip(page), "ZOV> Decode page from GZIP format"},
        {" GZIP ", bvtest::Gzip(page), "ZOV> Decode page from GZIP format"},
        {"deflate", bvtest::ZlibWrapped(page), "ZOV> Decode page (DEFLATE format)"},
        {"deflate", bvtest::RawDeflate(page), "ZOV> Decode page (DEFLATE format)"},
        {"br", bvtest::Brotli(page), "ZOV> Decode page from Brotli format"},
    };
    THttpTestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.coding + "]");
        ClearLog();
        server.Answer("/enc", THttpScript::Response(200, {"Content-Type: text/html", "Content-Encoding:" + c.coding},
                                                    c.body));
        TMyWinInet client;
        Prepare(client, server.Url("/enc"));
        EXPECT_TRUE(client.Get());
        EXPECT_EQ(client.Content, page);
        EXPECT_EQ(Count(c.line), 1);
        EXPECT_EQ(Count("cmd> Read file, total len=" + std::to_string(c.body.size())), 1);
    }
}

TEST_F(MyWinInetTest, BodyFramingsAreReadWhole) {
    THttpTestServer server;
    const std::string page = bvtest::SampleHtml(5000);
    server.Answer("/chunked", THttpScript().Send(HttpResponseBytes(200, {"Transfer-Encoding: chunked"},
                                                                   bvtest::ChunkedBody(page, 300))));
    server.Answer("/http10", THttpScript().Send("HTTP/1.0 200 OK\r\n\r\n" + page).Close());
    server.Answer("/cut", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\n" + page).Close());
    for (const char* target : {"/chunked", "/http10", "/cut"}) {
        SCOPED_TRACE(target);
        TMyWinInet client;
        Prepare(client, server.Url(target));
        EXPECT_TRUE(client.Get());
        EXPECT_EQ(client.ErrorCode, 0);
        EXPECT_EQ(client.Content, page);
    }
}

TEST_F(MyWinInetTest, ADeclaredLengthFarBeyondTheBodyStillGivesTheBody) {
    // The declared length is only a hint for the room the body gets; the
    // server cuts the body short, which ends like the end of the body.
    THttpTestServer server;
    const std::string page = bvtest::SampleHtml(5000);
    server.Answer("/lying", THttpScript()
                                .Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                                      "1000000000000\r\n\r\n" +
                                      page)
                                .Close());
    for (const std::int32_t maxKB : {0, 1, 2000000}) {
        SCOPED_TRACE(maxKB);
        ClearLog();
        TMyWinInet client;
        Prepare(client, server.Url("/lying"));
        client.OnBeforeDocDownload = [maxKB](TMyWinInet&, const std::string&, std::int32_t, std::int32_t& limit,
                                             bool&) { limit = maxKB; };
        EXPECT_TRUE(client.Get());
        EXPECT_EQ(client.ErrorCode, 0);
        EXPECT_EQ(client.Content, maxKB == 1 ? page.substr(0, 1000) : page);
    }
}

TEST_F(MyWinInetTest, TextBodiesStopAt32MBAndAreStillDecoded) {
    // Stored (level 0) deflate blocks: the gzip body is as long as the text.
    const std::string megabyte(1024 * 1024, 'x');
    const std::string body = bvtest::GzipWrap(bvtest::RawDeflate(megabyte, 33, 0), 0, 0);
    ASSERT_GT(body.size(), static_cast<std::size_t>(kMyWinInetTextBodyCap));
    THttpTestServer server;
    server.Answer("/huge", THttpScript::Response(200, {"Content-Type: text/html", "Content-Encoding: gzip"}, body));
    TMyWinInet client;
    Prepare(client, server.Url("/huge"));
    EXPECT_TRUE(client.Get());
    EXPECT_EQ(client.ErrorCode, 0);
    EXPECT_EQ(Count("ZOV> done (max download size exceeded)"), 1);
    EXPECT_EQ(Count("cmd> Read file, total len=" + std::to_string(kMyWinInetTextBodyCap)), 1);
    EXPECT_EQ(Count("ZOV> Decode page from GZIP format"), 1);
    EXPECT_GT(client.Content.size(), static_cast<std::size_t>(kMyWinInetTextBodyCap - 1024 * 1024));
    EXPECT_LE(client.Content.size(), static_cast<std::size_t>(kMyWinInetTextBodyCap));
    EXPECT_EQ(client.Content.find_first_not_of('x'), std::string::npos);
}

TEST_F(MyWinInetTest, CloseHandlesFromAnotherThreadEndsAStalledBodyWithErrorCode3) {
    THttpTestServer server;
    server.Answer("/stall", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nsome").Stall());
    TMyWinInet client;
    Prepare(client, server.Url("/stall"));
    std::atomic<bool> inBody{false};
    client.OnBeforeDocDownload = [&](TMyWinInet&, const std::string&, std::int32_t, std::int32_t&, bool&) {
        inBody = true;
    };
    std::thread closer([&] {
        while (!inBody) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client.CloseHandles();
    });
    EXPECT_FALSE(client.Get());
    closer.join();
    EXPECT_EQ(client.ErrorCode, 3);
    EXPECT_EQ(client.StatusCode, 200);
    // The failed query is not asked again.
    const std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 3], "error> InternetQueryDataAvailable (12017): cancelled");
    EXPECT_EQ(texts[texts.size() - 2], "ZOV> done (InternetQueryDataAvailable)");
    EXPECT_EQ(texts.back(), "cmd> Close");
    EXPECT_EQ(LevelOf("error> InternetQueryDataAvailable (12017): cancelled"), 1);
    EXPECT_EQ(CountHolding("Sleep"), 0);
}

TEST_F(MyWinInetTest, ABodyThatStopsComingEndsWithTheTimeout) {
    THttpTestServer server;
    server.Answer("/stall", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nsome").Stall());
    TMyWinInet client;
    Prepare(client, server.Url("/stall"));
    client.Timeout = 1;
    EXPECT_FALSE(client.Get());
    EXPECT_EQ(client.ErrorCode, 3);
    EXPECT_EQ(client.StatusCode, 200);
    EXPECT_EQ(Count("error> InternetQueryDataAvailable (12002): timed out"), 1);
    EXPECT_EQ(CountHolding("error>"), 1);
    EXPECT_EQ(CountHolding("Sleep"), 0);
    EXPECT_EQ(Texts().back(), "cmd> Close");
}

TEST_F(MyWinInetTest, QuotesAndBracketsGoPercentEncodedOnTheWireOnly) {
    THttpTestServer server;
    const std::string wire = "/a%22b%3Cc%3Ed{e}`f/%41?q=%22%3C%3E%60%7B%7D&r=%25";
    server.Answer(wire, THttpScript::Response(200, {"Content-Type: text/plain"}, "found"));
    const std::string url = server.Url("/a\"b<c>d{e}`f/%41?q=\"<>`{}&r=%25#x<y>");
    TMyWinInet client;
    Prepare(client, url);
    EXPECT_TRUE(client.Get());
    EXPECT_EQ(client.Content, "found");
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(server.Requests()[0].target, wire);
    // The URL the row shows and compares is the one asked for.
    EXPECT_EQ(client.Url, url);
    EXPECT_FALSE(client.Redirected);
}

TEST_F(MyWinInetTest, ARequestLeftBeforeTheBodyEndsKeepsOnlyTheBytesRead) {
    THttpTestServer server;
    // The body came with the headers but is never read: a redirect.
    server.Answer("/loop1", THttpScript::Redirect(302, "/loop2"));
    server.Answer("/loop2", THttpScript::Redirect(302, "/loop1"));
    TMyWinInet loop;
    Prepare(loop, server.Url("/loop1"));
    EXPECT_FALSE(loop.Get());
    EXPECT_EQ(loop.ErrorCode, 7);
    EXPECT_EQ(loop.Content, "");

    // Two blocks read, then the handles are closed while the rest stalls.
    const std::string start = bvtest::SampleHtml(1500).substr(0, 1500);
    server.Answer("/stall", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\n" + start).Stall());
    TMyWinInet client;
    Prepare(client, server.Url("/stall"));
    client.OnCheckAbort = [](TMyWinInet& sender, bool&) {
        if (sender.BytesReceived == 1500) sender.CloseHandles();
    };
    EXPECT_FALSE(client.Get());
    EXPECT_EQ(client.ErrorCode, 3);
    EXPECT_EQ(client.Content, start);
    EXPECT_EQ(Count("cmd> Read file, total len=1500"), 0);
}

TEST_F(MyWinInetTest, AbortDuringAStalledSendGivesErrorCode6) {
    THttpTestServer server;
    server.Answer("/stall", THttpScript().Stall());
    TMyWinInet client;
    Prepare(client, server.Url("/stall"));
    std::atomic<bool> abort{false};
    client.OnCheckAbort = [&](TMyWinInet&, bool& a) { a = abort.load(); };
    std::thread scheduler([&] {
        ASSERT_TRUE(server.WaitForRequestCount(1, 30000));
        // As the check scheduler aborts: the flag first, then the handles.
        abort = true;
        client.CloseHandles();
    });
    EXPECT_FALSE(client.Get());
    scheduler.join();
    EXPECT_EQ(client.ErrorCode, 6);
    EXPECT_EQ(client.StatusCode, 0);
    EXPECT_EQ(Count("error> timeout #6"), 1);
    EXPECT_EQ(CountHolding("send failed"), 0);
}

TEST_F(MyWinInetTest, AbortWhileTheBodyIsAwaitedEndsAtACheckPointLikeAnyAbortInsideARequest) {
    THttpTestServer server;
    server.Answer("/stall", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n").Stall());
    TMyWinInet client;
    Prepare(client, server.Url("/stall"));
    // The filter runs right before the body. Then the check point before the
    // first block asks once, and the wait for the block asks at every slice:
    // the second answer after the filter is the wait's.
    std::atomic<bool> bodyNext{false};
    std::atomic<int> asked{0};
    client.OnBeforeDocDownload = [&](TMyWinInet&, const std::string&, std::int32_t, std::int32_t&, bool&) {
        bodyNext = true;
    };
    client.OnCheckAbort = [&](TMyWinInet&, bool& a) { a = bodyNext && ++asked >= 2; };
    EXPECT_FALSE(client.Get());
    EXPECT_EQ(client.ErrorCode, 6);
    EXPECT_EQ(client.StatusCode, 200);
    EXPECT_EQ(Count("error> timeout #11"), 1);
    EXPECT_EQ(LevelOf("error> timeout #11"), 3);
    EXPECT_EQ(CountHolding("InternetQueryDataAvailable"), 0);
    EXPECT_EQ(Texts().back(), "cmd> Close");
}

TEST_F(MyWinInetTest, CredentialsFromTheUrlAnswerTheChallenge) {
    THttpTestServer server;
    server.AnswerWith("/private", [](const bvtest::THttpRequestRecord& r) {
        if (r.Header("Authorization") != "Basic dXNlcjpzZWNyZXQ=")
            return THttpScript::Response(401, {"WWW-Authenticate: Basic realm=\"x\""}, "no");
        return THttpScript::Response(200, {}, "yes");
    });
    TMyWinInet client;
    Prepare(client, "http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/private");
    EXPECT_TRUE(client.Get());
    EXPECT_EQ(client.StatusCode, 200);
    EXPECT_EQ(client.Content, "yes");
    EXPECT_EQ(client.UserName, "user");
    EXPECT_EQ(client.Password, "secret");
    ASSERT_EQ(server.RequestCount(), 2);
    EXPECT_EQ(server.Requests()[0].Header("Authorization"), "");
}

TEST_F(MyWinInetTest, HandlerExceptionsEndTheRequestAndNeverReachTheCaller) {
    THttpTestServer server;
    server.Answer("/page", THttpScript::Response(200, {}, "body"));

    TMyWinInet throwing;
    Prepare(throwing, server.Url("/page"));
    throwing.OnBeforeDocDownload = [](TMyWinInet&, const std::string&, std::int32_t, std::int32_t&, bool&) {
        throw std::runtime_error("filter failed");
    };
    EXPECT_FALSE(throwing.Get());
    EXPECT_EQ(throwing.ErrorCode, 0);
    EXPECT_EQ(throwing.Content, "");
    EXPECT_EQ(Texts().back(), "cmd> Close");
    EXPECT_EQ(throwing.hRequest.load(), nullptr);

    // An abort poll that throws counts as "not aborted".
    TMyWinInet polling;
    Prepare(polling, server.Url("/page"));
    polling.OnCheckAbort = [](TMyWinInet&, bool&) { throw std::runtime_error("poll failed"); };
    EXPECT_TRUE(polling.Get());
    EXPECT_EQ(polling.Content, "body");
}

TEST_F(MyWinInetTest, WithoutALogHandlerTheReportStillReachesTheFilter) {
    THttpTestServer server;
    server.Answer("/page", THttpScript::Response(200, {"Content-Type: image/png", "Set-Cookie: s=1"}, "png"));
    TMyWinInet client;
    client.Url = server.Url("/page");
    std::string report;
    std::int32_t status = -1;
    client.OnBeforeDocDownload = [&](TMyWinInet&, const std::string& headers, std::int32_t code, std::int32_t&,
                                     bool&) {
        report = headers;
        status = code;
    };
    EXPECT_TRUE(client.Get());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(report.rfind("hdr> HTTP/1.1 200 OK\r\nhdr> Content-Type: image/png\r\nhdr> Set-Cookie: s=1\r\n"
                           "cookie> s=1\r\n",
                           0),
              0u)
        << report;
    EXPECT_EQ(report.substr(report.size() - 17), "\r\nStatuscode: 200");
}

TEST(IsGlobalOffline, IsNeverOn) { EXPECT_FALSE(IsGlobalOffline()); }

}  // namespace
