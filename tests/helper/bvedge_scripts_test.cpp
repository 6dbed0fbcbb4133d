// Pages that would keep the helper's form waiting: pop-ups, script dialogs,
// a busy script, a refused connection and a response that stalls. Each ends
// in a result, with the waits injected where the page never finishes.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>


#include <string>

#include "edge_form_fixture.h"
#include "support/http_test_server.h"

namespace {

using bvtest::THttpScript;
using bvtest::THttpTestServer;

// A loopback port nobody listens on.
int RefusedPort() {
    // The address stays zeroed up to its port, and binding port 0 lets the system pick a free one;
    // getsockname then reads back which. The socket never listens and is closed again, so a
    // connection to that port is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // An in-out argument: getsockname needs the buffer size on entry and overwrites it with the
    // size it used.
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    // The port is stored in network byte order, while the caller prints it in decimal into a URL.
    return ntohs(a.sin_port);
}

class EdgeScriptsTest : public bvtest::EdgeFormTest {
protected:
    // GoogleTest builds a new fixture for each test, so scripted answers and request counts never
    // carry over from one test to the next.
    THttpTestServer server;
};

TEST_F(EdgeScriptsTest, PopupOnLoadOpensNoWindowAndNeverLoads) {
    server.Answer("/opener", THttpScript::Response(200, {"Content-Type: text/html"},
                                                   "<p>The opener.</p><script>window.open('/popup')</script>"));
    // The pop-up address has a real answer, so a window that did open would load normally and show
    // up in the request count.
    server.Answer("/popup", THttpScript::Response(200, {"Content-Type: text/html"}, "<p>popup</p>"));
    const bvtest::TEdgeOutcome r = Run(server.Url("/opener"));
    // Run also returns when its own limit of 45 s passes; without a closed form the values below
    // say nothing about a finished job.
    ASSERT_TRUE(r.closed);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.finalUrl, server.Url("/opener"));
    EXPECT_NE(r.html.find("The opener."), std::string::npos) << r.html;
    EXPECT_EQ(server.RequestCount("/popup"), 0);
}

TEST_F(EdgeScriptsTest, AlertAndConfirmDoNotHoldTheLoad) {
    // An open dialog blocks the script that called it. Here confirm() must return false before
    // `||` goes on to document.write.
    server.Answer("/dialogs",
                  THttpScript::Response(200, {"Content-Type: text/html"},
                                        "<script>alert('a'); confirm('c') || document.write('Text after the "
                                        "script.')</script>"));
    const bvtest::TEdgeOutcome r = Run(server.Url("/dialogs"));
    ASSERT_TRUE(r.closed);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.finalUrl, server.Url("/dialogs"));
    // The confirm was dismissed: it answered false.
    EXPECT_NE(r.html.find("Text after the script."), std::string::npos) << r.html;
}

// The endless loop starts 500 ms after the load event, so the navigation itself completes and
// yields status and headers. Only the later request for the HTML meets a script that no longer
// yields.
TEST_F(EdgeScriptsTest, BusyPageGivesItsStatusAndHeadersWithoutHtml) {
    server.Answer("/busy", THttpScript::Response(200, {"Content-Type: text/html", "X-Busy: 1"},
                                                 "<p>busy</p><script>onload = () => setTimeout(() => "
                                                 "{ for (;;) {} }, 500)</script>"));
    TEdgeWaits waits = bvtest::ShortWaits();
    // Cuts the wait for the HTML from the 5000 ms of ShortWaits, as this page never gives an
    // answer.
    waits.htmlMs = 1500;
    const bvtest::TEdgeOutcome r = Run(server.Url("/busy"), waits);
    ASSERT_TRUE(r.closed);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.finalUrl, server.Url("/busy"));
    EXPECT_NE(r.headers.find("Content-Type: text/html\r\nX-Busy: 1\r\n"), std::string::npos) << r.headers;
    EXPECT_EQ(r.html, "");
    // Base64 of a lone colon: an empty checksum and no bytes. It shows that an empty page was
    // written to the result, where a missing key would read back as an empty string.
    EXPECT_EQ(r.rawMem, "Og==");
}

TEST_F(EdgeScriptsTest, RefusedConnectionReportsTheRequestedUrl) {
    const std::string url = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/nothing";
    const bvtest::TEdgeOutcome r = Run(url);
    ASSERT_TRUE(r.closed);
    EXPECT_TRUE(r.marker);
    // Run starts from -1 and also reads -1 for a missing key, so 0 is a value the helper wrote.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.finalUrl, url);
    EXPECT_EQ(r.headers, "");
    EXPECT_EQ(r.html, "");
}

// The response promises 1000 bytes but sends 12 and then stalls, so the navigation can end only
// through its timeout, set here to 3 s instead of 20 s.
TEST_F(EdgeScriptsTest, StalledBodyTimesOutWithTheHeadersReceived) {
    server.Answer("/stall", THttpScript()
                                .Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Stall: 1\r\n"
                                      "Content-Length: 1000\r\n\r\n<p>half a bo")
                                .Stall());
    TEdgeWaits waits = bvtest::ShortWaits();
    waits.navigationMs = 3000;
    const bvtest::TEdgeOutcome r = Run(server.Url("/stall"), waits);
    ASSERT_TRUE(r.closed);
    EXPECT_TRUE(r.marker);
    // Although the server sent 200, a navigation that timed out reports neither that status nor a
    // final URL; only the headers survive.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.finalUrl, "");
    EXPECT_EQ(r.headers, "Content-Type: text/html\r\nX-Stall: 1\r\nContent-Length: 1000\r\n");
    EXPECT_EQ(r.html, "");
}

}  // namespace
