/*
 * Checks what HttpGetSimple returns and what it leaves in the caller's string, for good answers,
 * error statuses, redirects, broken connections, oversized bodies and TLS. The tests script
 * answers on a local server, fetch them through its Url() and compare both results. Where nothing
 * was received the body must come back empty, even if the string held text before the call.
 */
#include "foundation/http_get_simple.h"

#include <gtest/gtest.h>

#include <string>

#include "support/http_test_server.h"

namespace {

using bvtest::THttpScript;
using bvtest::THttpTestServer;

class HttpGetSimpleTest : public ::testing::Test {
protected:
    // The process-wide setup runs once, before the first test of the suite.
    static void SetUpTestSuite() { bvtest::InitHttpTestProcess(); }
};

TEST_F(HttpGetSimpleTest, StatusDecidesAndTheBodyIsAlwaysKept) {
    THttpTestServer server;
    // A byte outside ASCII, repeated 5000 times, shows that the body arrives byte for byte and not
    // as text.
    const std::string image(5000, '\x89');
    server.Answer("/img.png", THttpScript::Response(200, {"Content-Type: image/png"}, image));
    server.Answer("/missing", THttpScript::Response(404, {}, "error page"));
    server.Answer("/moved", THttpScript::Redirect(302, "/img.png"));
    // The header promises 50 bytes but only the 4 of "part" follow before the close. The status
    // alone decides, so this still counts as success.
    server.Answer("/cut", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\npart").Close());
    struct Case {
        const char* target;
        bool ok;
        std::string body;
    } const cases[] = {
        {"/img.png", true, image},
        {"/missing", false, "error page"},
        {"/moved", true, image},
        {"/cut", true, "part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Old content shows that the call replaces the string instead of appending to it.
        std::string body = "old";
        EXPECT_EQ(HttpGetSimple(server.Url(c.target), body, true), c.ok);
        EXPECT_EQ(body, c.body);
    }
    const auto requests = server.Requests();
    // Stops the test here if nothing was recorded, since the next line reads the first entry.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].Header("User-Agent"), kHttpGetSimpleUserAgent);
}

TEST_F(HttpGetSimpleTest, TransportFailuresAreNeverSuccess) {
    bvtest::TRefusedPort refused;
    THttpTestServer server;
    server.Answer("/hangup", THttpScript().Close());
    server.Answer("/to-file", THttpScript::Redirect(302, "file:///etc/hostname"));
    server.Answer("/to-invalid", THttpScript::Redirect(302, "http://host.invalid/x"));
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(refused.Port()) + "/x",
        "http://host.invalid/img.png",
        server.Url("/hangup"),
        server.Url("/to-invalid"),
        "file:///etc/hostname",
        "ftp://127.0.0.1/x",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        std::string body = "old";
        EXPECT_FALSE(HttpGetSimple(url, body, true));
        EXPECT_EQ(body, "");
    }
    // A redirect to a local file is not followed: the redirect itself is the answer.
    std::string body;
    EXPECT_TRUE(HttpGetSimple(server.Url("/to-file"), body, true));
    EXPECT_EQ(body, "<html><body>moved</body></html>");
}

TEST_F(HttpGetSimpleTest, BodyOverTheCapIsAFailure) {
    // 32 MiB, or 33,554,432 bytes: a body of exactly this size succeeds, and one byte more fails.
    constexpr std::size_t kCap = 32u * 1024 * 1024;
    THttpTestServer server;
    server.Answer("/at-cap", THttpScript::Response(200, {}, std::string(kCap, 'a')));
    server.Answer("/endless", THttpScript::Response(200, {}, std::string(kCap + 1, 'b')));
    std::string body;
    EXPECT_TRUE(HttpGetSimple(server.Url("/at-cap"), body, true));
    EXPECT_EQ(body.size(), kCap);
    EXPECT_FALSE(HttpGetSimple(server.Url("/endless"), body, true));
    // The failed call still leaves the body filled up to the cap, without the extra byte.
    EXPECT_EQ(body.size(), kCap);
}

TEST_F(HttpGetSimpleTest, SelfSignedHttpsIsFetchedOnlyWithAValidCertificate) {
    THttpTestServer server(THttpTestServer::TMode::Tls);
    server.Answer("/img.gif", THttpScript::Response(200, {}, "GIF89a"));
    std::string body;
    EXPECT_FALSE(HttpGetSimple(server.Url("/img.gif"), body, true));
    EXPECT_EQ(body, "");
    // The fetch ends during the TLS handshake, before any HTTP request is sent.
    EXPECT_EQ(server.RequestCount(), 0);
}

}  // namespace
