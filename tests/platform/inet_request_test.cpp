/*
 * Exercises the HTTP request layer against a scripted server on the local machine. Apart from the
 * last test, which only checks refused arguments, each test starts its own server, scripts answers
 * where it needs them, opens a request, sends it and compares what the request reports with what
 * it should have received or what the server recorded. The order of use is open, set headers and
 * options, Send, then read, normally by alternating QueryDataAvailable and ReadFile. Failures show
 * in the code Send returns and in LastError. Tests share no server or request, just the
 * process-wide setup.
 */
#include "platform/inet_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/http_test_server.h"
#include "support/test_support.h"
#include "platform/inet_session.h"

namespace {

using bvtest::HttpResponseBytes;
using bvtest::THttpScript;
using bvtest::THttpTestServer;

// Holds the two helpers the tests build on: one opens a request on a fresh session, the other
// drains a body. It has no data members, so nothing carries over from one test to the next through
// the fixture.
class InetRequestTest : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, so the process-wide setup is
    // done before any server, session or thread of these tests exists.
    static void SetUpTestSuite() { bvtest::InitHttpTestProcess(); }

    // Gives back only the request. The session and connection handles are locals that end here, so
    // callers also rely on the request still working once nobody outside holds those two. Object
    // names come without the leading slash: "page" here is "/page" at the server.
    std::shared_ptr<TInetRequest> OpenOn(int port, const std::string& objectName,
                                         bool secure = false, const std::string& host = "127.0.0.1",
                                         const std::string& user = "", const std::string& password = "") {
        auto session = TInetSession::Open("agent/1.0");
        auto connection = TInetConnection::Open(session, host, port, user, password);
        return TInetRequest::Open(connection, objectName, secure);
    }

    // Reads the body to its end; the sizes of the blocks go to `blocks`.
    static bool ReadAll(TInetRequest& request, std::string& body,
                        std::vector<std::uint32_t>* blocks = nullptr) {
        // Larger than the 1024 bytes a read may give, so the block sizes recorded below show the
        // limit of the request and not that of this buffer.
        char buffer[4096];
        for (;;) {
            std::uint32_t available = 0;
            if (!request.QueryDataAvailable(available)) return false;
            // The end of the body is success with zero bytes available; a failure is a false
            // result. Keeping the two apart lets callers tell a finished body from a timeout or a
            // cancelled wait.
            if (available == 0) return true;
            std::uint32_t read = 0;
            if (!request.ReadFile(buffer, sizeof buffer, read)) return false;
            if (read == 0) return true;
            if (blocks) blocks->push_back(read);
            body.append(buffer, read);
        }
    }
};

// Makes lower-case text in which a lost, doubled or swapped block shows. Steps of 7 visit all 26
// letters before one repeats, and i / 26 shifts each following run by one letter: index 0 gives
// 'a', 1 gives 'h', 26 gives (182 + 1) % 26 = 1, so 'b'. The text repeats only after 676 bytes,
// which does not divide the 1024-byte block.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

// Follows one plain GET from end to end: the header texts kept on the client side must match the
// wire byte for byte, and the body must come back whole.
TEST_F(InetRequestTest, PlainGetGivesHeadersAsSentAndTheBodyInBlocksOfAtMost1024) {
    THttpTestServer server;
    // 3000 bytes cannot arrive in fewer than three blocks of 1024, so the limit on the block size
    // is really put to use.
    const std::string body = Pattern(3000);
    server.Answer("/page?x=1", THttpScript::Response(200, {"X-Test: one"}, body));

    auto request = OpenOn(server.Port(), "page?x=1");
    ASSERT_TRUE(request);
    request->AddHeader("x-first: 1");
    request->AddHeader("x-second: 2");
    ASSERT_EQ(request->Send(), 0u);

    EXPECT_EQ(request->StatusCodeText(), "200");
    const std::string response = request->RawResponseHeaders();
    // A search from the back limited to position 0 is a "starts with" test: the status line must
    // come first. The check on the last four bytes below then demands that the closing blank line
    // is kept too.
    EXPECT_EQ(response.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << response;
    EXPECT_NE(response.find("\r\nX-Test: one\r\n"), std::string::npos);
    EXPECT_EQ(response.substr(response.size() - 4), "\r\n\r\n");

    // The request headers are exactly the block the server received.
    ASSERT_EQ(server.RequestCount("/page?x=1"), 1);
    const std::string sent = request->RawRequestHeaders();
    EXPECT_EQ(sent, server.Requests()[0].headerBlock);
    const std::vector<std::string> lines = server.Requests()[0].HeaderLines();
    ASSERT_GE(lines.size(), 4u);
    // The port belongs in the Host line because it is not the default one for http. The added
    // headers are looked up from the end of the list, so lines of the library's own may stand in
    // between without breaking the test.
    EXPECT_EQ(lines[0], "Host: 127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(lines[1], "User-Agent: agent/1.0");
    EXPECT_EQ(lines[lines.size() - 2], "x-first: 1");
    EXPECT_EQ(lines[lines.size() - 1], "x-second: 2");
    // With no Accept-Encoding line the server is not invited to compress, so the body can be
    // compared byte for byte with what was scripted.
    EXPECT_EQ(server.Requests()[0].Header("Accept-Encoding"), "");

    std::string got;
    std::vector<std::uint32_t> blocks;
    ASSERT_TRUE(ReadAll(*request, got, &blocks));
    EXPECT_EQ(got, body);
    for (const std::uint32_t b : blocks) EXPECT_LE(b, kInetReadBlockSize);
    // Starts at 99 so that the zero expected below must have been written by the call. Asking
    // again after the end stays a success with nothing available.
    std::uint32_t n = 99;
    EXPECT_TRUE(request->QueryDataAvailable(n));
    EXPECT_EQ(n, 0u);
}

// Runs every way a body can end through the same reading loop. Whatever marks the end, a length, a
// last chunk, a closed connection or a status without a body, the reader must see success and
// exactly the bytes that were sent.
TEST_F(InetRequestTest, BodyFramingsAllEndCleanly) {
    const std::string large = Pattern(300000);
    struct Case {
        const char* name;
        THttpScript script;
        std::string body;
    };
    std::vector<Case> cases;
    cases.push_back({"length", THttpScript::Response(200, {}, "hello"), "hello"});
    cases.push_back({"large", THttpScript::Response(200, {}, large), large});
    // 777 does not divide the 1024-byte block, so chunk borders and block borders fall in
    // different places and the chunk framing must not leak into the body.
    cases.push_back({"chunked",
                     THttpScript().Send(HttpResponseBytes(200, {"Transfer-Encoding: chunked"},
                                                          bvtest::ChunkedBody(large, 777))),
                     large});
    // HTTP/1.0 without a length: the closing of the connection is the only end mark, so here it is
    // the regular end and no error.
    cases.push_back({"http10 close-delimited",
                     THttpScript().Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nto the end").Close(),
                     "to the end"});
    // A 204 answer has no body by the rules of HTTP. The reader must learn this at once and not
    // wait for bytes that never come.
    cases.push_back({"header only", THttpScript().Send("HTTP/1.1 204 No Content\r\n\r\n"), ""});
    // The text is 12 bytes long, as declared, but comes in pieces with pauses. A moment without
    // data must be waited out and not be reported as the end.
    cases.push_back({"drip",
                     THttpScript()
                         .Send("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n")
                         .Drip("slowly there", 3, 20),
                     "slowly there"});
    // A body the server cuts short ends like the end of the body.
    cases.push_back({"cut short",
                     THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this").Close(),
                     "only this"});
    // One complete chunk of 5 bytes, but the closing chunk of size zero never comes. The bytes
    // that did arrive are still delivered, and the end counts as clean.
    cases.push_back({"chunked cut short",
                     THttpScript()
                         .Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n")
                         .Close(),
                     "first"});
    // The interim 100 answer precedes the real one on the same connection. Its header block must
    // be dropped, which the last check in the loop below looks for.
    cases.push_back({"interim response",
                     THttpScript().Send("HTTP/1.1 100 Continue\r\n\r\n" +
                                        HttpResponseBytes(200, {"X-Final: yes"}, "final")),
                     "final"});

    THttpTestServer server;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Each case gets a target of its own, "/case0", "/case1" and so on, because one server
        // serves them all. The slash is cut off again for OpenOn, which takes names without it.
        const std::string target = "/case" + std::to_string(i);
        server.Answer(target, cases[i].script);
        auto request = OpenOn(server.Port(), target.substr(1));
        ASSERT_EQ(request->Send(), 0u);
        std::string got;
        EXPECT_TRUE(ReadAll(*request, got));
        EXPECT_EQ(got, cases[i].body);
        EXPECT_EQ(request->RawResponseHeaders().find("100 Continue"), std::string::npos);
    }
}

// The first request must go out without credentials; they follow only after the 401. Both rounds
// happen inside one Send, and the caller sees nothing of the first answer, neither its headers nor
// its "denied" body.
TEST_F(InetRequestTest, CredentialsGoOnlyAfterTheChallengeAndOnlyTheLastResponseIsKept) {
    THttpTestServer server;
    // The answer is worked out per request: a 401 while the Authorization line is missing, else a
    // 200 that echoes the line in X-Granted, so the client side can check what the server really
    // got.
    server.AnswerWith("/private", [](const bvtest::THttpRequestRecord& r) {
        if (r.Header("Authorization").empty())
            return THttpScript::Response(401, {"WWW-Authenticate: Basic realm=\"test\""}, "denied");
        return THttpScript::Response(200, {"X-Granted: " + r.Header("Authorization")}, "welcome");
    });
    auto request = OpenOn(server.Port(), "private", false, "127.0.0.1", "u", "p");
    ASSERT_EQ(request->Send(), 0u);
    EXPECT_EQ(request->StatusCodeText(), "200");
    EXPECT_EQ(request->RawResponseHeaders().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(request->RawResponseHeaders().find("X-Granted: Basic dTpw"), std::string::npos);
    EXPECT_NE(request->RawRequestHeaders().find("Authorization: Basic dTpw"), std::string::npos);
    std::string got;
    ASSERT_TRUE(ReadAll(*request, got));
    EXPECT_EQ(got, "welcome");
    // Two records prove the order: the first request carried no Authorization line, the second one
    // did.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("Authorization"), "");
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic dTpw");
}

TEST_F(InetRequestTest, UrlBytesAreEscapedAndDotSegmentsKept) {
    THttpTestServer server;
    // Mixes what must be escaped (a blank, bytes above 0x7F, a control byte) with a "/../" that
    // must reach the server as written and not be folded away.
    auto request = OpenOn(server.Port(), "a b/x/../\xC3\xBC?q=\x01");
    ASSERT_EQ(request->Send(), 0u);
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(server.Requests()[0].target, "/a%20b/x/../%C3%BC?q=%01");
    // No answer was scripted for this target, hence the 404. An HTTP error status is still a
    // successful Send: the zero above reports the transfer, not the status.
    EXPECT_EQ(request->StatusCodeText(), "404");
}

// Checks that a refused certificate fails Send with its own error code and leaves no response, and
// that the same request object can be sent again once it is told to ignore certificate errors.
TEST_F(InetRequestTest, RefusedCertificateThenAcceptedWhenTold) {
    // The test server's certificate is self-signed: the system's bundle
    // refuses it, and so does a system that has no bundle at all.
    struct Case {
        const char* name;
        std::string caFile;
    };
    const bvtest::TempDir dir;
    const Case cases[] = {
        {"system bundle", ""},
        {"no bundle", dir.File("missing-ca-bundle.crt")},
    };
    THttpTestServer server(THttpTestServer::TMode::Tls);
    server.Answer("/secure", THttpScript::Response(200, {}, "tls body"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = OpenOn(server.Port(), "secure", true);
        // An empty name means the setting is left alone, so the first case runs with the default
        // bundle. The second names a file that was never created in the temporary folder.
        if (!c.caFile.empty()) request->SetCaFile(c.caFile);
        EXPECT_EQ(request->Send(), kInetErrorInvalidCa);
        EXPECT_EQ(request->StatusCodeText(), "");
        std::uint32_t n = 0;
        EXPECT_FALSE(request->QueryDataAvailable(n));

        // From here on the earlier failure must not stick: the second Send on this object starts
        // afresh and gives a normal response and body.
        request->IgnoreCertificateErrors();
        ASSERT_EQ(request->Send(), 0u);
        EXPECT_EQ(request->StatusCodeText(), "200");
        std::string got;
        ASSERT_TRUE(ReadAll(*request, got));
        EXPECT_EQ(got, "tls body");
    }
    // One request per case, although each case sends twice: the refused attempt ends in the TLS
    // handshake, before any HTTP request is handed to the server.
    EXPECT_EQ(server.RequestCount("/secure"), 2);
}

// Three stages at which a send can fail: resolving the name, connecting, and waiting for an
// answer. Each has its own error code, and afterwards the request must behave as one without a
// response: empty texts and reads that return false.
TEST_F(InetRequestTest, FailedSendsLeaveNoResponseAndLaterCallsFail) {
    bvtest::TRefusedPort refused;
    THttpTestServer server;
    // Accepts the request and hangs up without sending a byte, which must count as an invalid
    // answer and not as an empty one.
    server.Answer("/hangup", THttpScript().Close());
    struct Case {
        const char* name;
        std::string host;
        int port;
        std::string object;
        std::uint32_t error;
    } const cases[] = {
        {"refused port", "127.0.0.1", refused.Port(), "x", kInetErrorCannotConnect},
        // No name server is asked: the reserved domain never resolves.
        {"invalid host", "nothing.invalid", 80, "x", kInetErrorNameNotResolved},
        {"closed without answer", "127.0.0.1", server.Port(), "hangup", kInetErrorInvalidServerResponse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = OpenOn(c.port, c.object, false, c.host);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->Send(), c.error);
        EXPECT_EQ(request->LastError(), c.error);
        EXPECT_EQ(request->RawResponseHeaders(), "");
        EXPECT_EQ(request->StatusCodeText(), "");
        std::uint32_t n = 0;
        EXPECT_FALSE(request->QueryDataAvailable(n));
        char buffer[16];
        EXPECT_FALSE(request->ReadFile(buffer, sizeof buffer, n));
    }
}

// A thread stuck in a wait must be released when another thread closes the request, or the session
// above it. Both show as a cancelled operation, and the request counts as closed from then on.
TEST_F(InetRequestTest, CloseFromAnotherThreadEndsABlockedWaitAndLaterCallsFail) {
    THttpTestServer server;
    server.Answer("/stalled-body", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n").Stall());
    server.Answer("/stalled-send", THttpScript().Stall());

    // Blocked waiting for the body.
    {
        auto request = OpenOn(server.Port(), "stalled-body");
        ASSERT_EQ(request->Send(), 0u);
        // The thread holds its own shared pointer to the request, so the object outlives the call
        // to Close. The pause gives the main thread time to enter the wait first.
        std::thread closer([request] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            request->Close();
        });
        std::uint32_t n = 0;
        EXPECT_FALSE(request->QueryDataAvailable(n));
        // Joining comes before the state is looked at, so Close has fully returned. A std::thread
        // that is destroyed while still joinable would also end the whole program.
        closer.join();
        EXPECT_EQ(request->LastError(), kInetErrorOperationCancelled);
        EXPECT_TRUE(request->IsClosed());
        EXPECT_FALSE(request->QueryDataAvailable(n));
    }
    // Blocked in the send; the session is closed instead of the request.
    {
        auto session = TInetSession::Open("agent");
        auto connection = TInetConnection::Open(session, "127.0.0.1", server.Port(), "", "");
        auto request = TInetRequest::Open(connection, "stalled-send", false);
        // Waits for the second request because the block above already made the first. Once the
        // server has it, Send is past connecting and waits for an answer that never comes; only
        // then is the session closed.
        std::thread closer([&server, session] {
            server.WaitForRequestCount(2, 30000);
            session->Close();
        });
        EXPECT_EQ(request->Send(), kInetErrorOperationCancelled);
        closer.join();
        EXPECT_TRUE(request->IsClosed());
    }
}

// Checks that a connection is never used again after a request was cancelled or abandoned halfway.
// Leftover body bytes on a reused connection would otherwise be taken for the start of the next
// answer.
TEST_F(InetRequestTest, RequestsOneAfterAnotherOnOneThreadEachHaveAConnectionOfTheirOwn) {
    THttpTestServer server;
    const std::string page = Pattern(5000);
    server.Answer("/page", THttpScript::Response(200, {"Content-Type: text/plain"}, page));
    server.Answer("/stalled-body", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n").Stall());

    // A request closed in its wait, and one left in the middle of its body.
    {
        auto request = OpenOn(server.Port(), "stalled-body");
        ASSERT_EQ(request->Send(), 0u);
        std::thread closer([request] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            request->Close();
        });
        std::uint32_t n = 0;
        EXPECT_FALSE(request->QueryDataAvailable(n));
        closer.join();
    }
    {
        auto request = OpenOn(server.Port(), "page");
        ASSERT_EQ(request->Send(), 0u);
        // Reads one block and then lets the request go with 3976 of the 5000 bytes unread.
        // ReadFile is called here without QueryDataAvailable before it, so it must wait for data
        // by itself and fill the whole block.
        char buffer[1024];
        std::uint32_t read = 0;
        ASSERT_TRUE(request->ReadFile(buffer, sizeof buffer, read));
        EXPECT_EQ(read, 1024u);
    }
    // Later requests on the same thread are whole, each on a new connection.
    for (int i = 0; i < 3; ++i) {
        auto request = OpenOn(server.Port(), "page");
        ASSERT_EQ(request->Send(), 0u) << i;
        std::string body;
        ASSERT_TRUE(ReadAll(*request, body)) << i;
        EXPECT_EQ(body, page) << i;
    }
    const std::vector<bvtest::THttpRequestRecord> records = server.Requests();
    // One stalled request, one abandoned and three complete ones make five. Connection numbers
    // that run from 1 to 5 in the order of the requests show that none was shared.
    ASSERT_EQ(records.size(), 5u);
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].connection, static_cast<int>(i) + 1);
    EXPECT_EQ(server.ConnectionCount(), 5);
}

TEST_F(InetRequestTest, AbortPollEndsAWait) {
    THttpTestServer server;
    server.Answer("/stall", THttpScript().Stall());
    auto request = OpenOn(server.Port(), "stall");
    // Atomic, so the test holds whichever thread the poll is called on.
    std::atomic<int> polls{0};
    // Answers false, false, then true. The exact count of 3 checked below also shows that polling
    // stops as soon as the wait is told to end.
    request->SetAbortPoll([&] { return ++polls >= 3; });
    EXPECT_EQ(request->Send(), kInetErrorOperationCancelled);
    EXPECT_EQ(polls.load(), 3);
}

// The headers come at once and the body never does, so Send succeeds and it is the wait for data
// that must run out.
TEST_F(InetRequestTest, AWaitWithoutDataFailsAfterTheTimeout) {
    THttpTestServer server;
    server.Answer("/stall", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n").Stall());
    auto request = OpenOn(server.Port(), "stall");
    request->SetTimeoutMs(300);
    ASSERT_EQ(request->Send(), 0u);
    // Taken after Send, so that only the wait for the body is measured. Just the lower bound is
    // checked; a slow machine may take longer without failing the test.
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t n = 0;
    EXPECT_FALSE(request->QueryDataAvailable(n));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(request->LastError(), kInetErrorTimeout);
    // The request stays failed: no second wait.
    EXPECT_FALSE(request->QueryDataAvailable(n));
}

// Requests opened from a whole URL follow redirects by themselves, both relative and absolute
// ones, but a Location with another scheme is not followed.
TEST_F(InetRequestTest, WholeUrlRequestFollowsRedirectsOnlyToHttp) {
    THttpTestServer server;
    server.Answer("/start", THttpScript::Redirect(302, "/middle"));
    server.Answer("/middle", THttpScript::Redirect(301, server.Url("/end")));
    server.Answer("/end", THttpScript::Response(200, {}, "arrived"));
    server.Answer("/to-file", THttpScript::Redirect(302, "file:///etc/passwd"));
    server.Answer("/to-invalid", THttpScript::Redirect(302, "http://host.invalid/x"));
    auto session = TInetSession::Open("agent");

    auto request = TInetRequest::OpenUrl(session, server.Url("/start"));
    ASSERT_EQ(request->Send(), 0u);
    EXPECT_EQ(request->StatusCodeText(), "200");
    std::string got;
    ASSERT_TRUE(ReadAll(*request, got));
    EXPECT_EQ(got, "arrived");
    // Start, middle and end: one request for each step of the chain, all made within the single
    // Send.
    EXPECT_EQ(server.RequestCount(), 3);

    // Never to another scheme: the redirect itself is the answer.
    request = TInetRequest::OpenUrl(session, server.Url("/to-file"));
    ASSERT_EQ(request->Send(), 0u);
    EXPECT_EQ(request->StatusCodeText(), "302");
    got.clear();
    ASSERT_TRUE(ReadAll(*request, got));
    EXPECT_EQ(got, "<html><body>moved</body></html>");

    // A redirect that is followed and then fails makes Send itself fail, with the error of the new
    // address and not with the 302 that led there.
    request = TInetRequest::OpenUrl(session, server.Url("/to-invalid"));
    EXPECT_EQ(request->Send(), kInetErrorNameNotResolved);

    // Opening succeeds even with a scheme that is not supported; the refusal comes from Send.
    // Callers therefore have to check the result of Send.
    request = TInetRequest::OpenUrl(session, "file:///etc/passwd");
    EXPECT_EQ(request->Send(), kInetErrorUnrecognizedScheme);
}

// Checks flow control: when the reader is slower than the server, the transfer is paused and
// resumed, and no byte may be lost or doubled on the way.
TEST_F(InetRequestTest, ABodyManyTimesLargerThanTheBufferArrivesWholeInBlocksOfAtMost1024) {
    // Far more than the layer keeps unread at a time: curl is held back and
    // let go again many times over.
    const std::string body = Pattern(3 * 1024 * 1024 + 77);
    struct Case {
        const char* name;
        THttpScript script;
    } const cases[] = {
        {"length", THttpScript::Response(200, {}, body)},
        {"chunked",
         THttpScript().Send(HttpResponseBytes(200, {"Transfer-Encoding: chunked"}, bvtest::ChunkedBody(body, 5003)))},
    };
    THttpTestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Answer("/big", c.script);
        auto request = OpenOn(server.Port(), "big");
        ASSERT_EQ(request->Send(), 0u);
        std::string got;
        std::vector<std::uint32_t> blocks;
        ASSERT_TRUE(ReadAll(*request, got, &blocks));
        EXPECT_EQ(got.size(), body.size());
        // Compared outside EXPECT_EQ, which would print both texts of more than 3 MB if they
        // differed.
        EXPECT_TRUE(got == body);
        EXPECT_TRUE(std::all_of(blocks.begin(), blocks.end(),
                                [](std::uint32_t b) { return b > 0 && b <= kInetReadBlockSize; }));
    }
}

// With a body target the bytes go straight into the caller's string, and ReadFile only counts them
// off. Letting the target go must cut it to the bytes counted and hand the others out through
// normal reads.
TEST_F(InetRequestTest, ABodyTargetTakesTheBodyInPlaceAndKeepsExactlyTheBytesRead) {
    // Far more than the layer keeps unread at a time, so curl is held back
    // while the target fills; half is read in place, the rest from the own
    // buffer once the target is let go.
    const std::string body = Pattern(3 * 1024 * 1024 + 77);
    struct Case {
        const char* name;
        THttpScript script;
    } const cases[] = {
        {"length", THttpScript::Response(200, {}, body)},
        {"chunked",
         THttpScript().Send(HttpResponseBytes(200, {"Transfer-Encoding: chunked"}, bvtest::ChunkedBody(body, 5003)))},
    };
    THttpTestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Answer("/big", c.script);
        auto request = OpenOn(server.Port(), "big");
        // Old content that must be gone afterwards: the comparison below expects the target to
        // hold the body from its first byte.
        std::string target = "left from before";
        request->SetBodyTarget(&target);
        ASSERT_EQ(request->Send(), 0u);
        std::size_t inPlace = 0;
        // Stops at the first block that reaches half. With full blocks that is 1537 reads or
        // 1573888 bytes, since 1536 blocks give 1572864 and half the body is 1572902.
        while (inPlace < body.size() / 2) {
            std::uint32_t available = 0;
            ASSERT_TRUE(request->QueryDataAvailable(available));
            ASSERT_GT(available, 0u);
            std::uint32_t read = 0;
            // No buffer is needed because the bytes already lie in the target. Asking for 5000
            // must still give no more than one block.
            ASSERT_TRUE(request->ReadFile(nullptr, 5000, read));
            ASSERT_GT(read, 0u);
            EXPECT_LE(read, kInetReadBlockSize);
            inPlace += read;
        }
        // The target may run ahead of the reader, as bytes are stored when they arrive and not
        // when they are read.
        EXPECT_GE(target.size(), inPlace);
        // From here the target ends exactly at the bytes read so far. What had arrived beyond them
        // moves to the request's own buffer, and the final comparison proves that target and rest
        // join without gap or overlap.
        request->SetBodyTarget(nullptr);
        EXPECT_EQ(target.size(), inPlace);
        EXPECT_TRUE(target == body.substr(0, inPlace));
        std::string rest;
        ASSERT_TRUE(ReadAll(*request, rest));
        EXPECT_TRUE(target + rest == body);
    }
}

// Callers can rely on -1 for "not known": before Send, after a failed Send, and for answers that
// declare no length. A real zero stays distinct from it.
TEST_F(InetRequestTest, ContentLengthIsTheDeclaredLengthElseMinusOne) {
    bvtest::TRefusedPort refused;
    THttpTestServer server;
    server.Answer("/declared", THttpScript::Response(200, {}, "hello"));
    server.Answer("/chunked", THttpScript().Send(HttpResponseBytes(200, {"Transfer-Encoding: chunked"},
                                                                   bvtest::ChunkedBody("hello", 2))));
    server.Answer("/undeclared", THttpScript().Send("HTTP/1.0 200 OK\r\n\r\nto the end").Close());
    struct Case {
        const char* object;
        std::int64_t length;
    } const cases[] = {{"declared", 5}, {"chunked", -1}, {"undeclared", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        auto request = OpenOn(server.Port(), c.object);
        EXPECT_EQ(request->ContentLength(), -1);  // nothing sent yet
        ASSERT_EQ(request->Send(), 0u);
        EXPECT_EQ(request->ContentLength(), c.length);
    }
    auto request = OpenOn(refused.Port(), "x");
    EXPECT_EQ(request->Send(), kInetErrorCannotConnect);
    EXPECT_EQ(request->ContentLength(), -1);
}

// The session agent is left out only if an added line has exactly the name User-Agent, in any
// case. One line must never lead to two agents, and a similar name must not suppress the
// session's.
TEST_F(InetRequestTest, AnAddedUserAgentLineTakesThePlaceOfTheSessionAgent) {
    struct Case {
        const char* added;
        // The request's header lines that begin with "user-agent" (any case).
        std::vector<std::string> agentLines;
    } const cases[] = {
        {"x-other: 1", {"User-Agent: agent/1.0"}},
        {"user-agent: mine/2.0", {"user-agent: mine/2.0"}},
        {"USER-AGENT: loud/3.0", {"USER-AGENT: loud/3.0"}},
        // Sent empty, never replaced by the session's agent.
        {"User-Agent;", {"User-Agent:"}},
        // Other names: the session's agent goes as well.
        {"User-Agent-Extra: x", {"User-Agent: agent/1.0", "User-Agent-Extra: x"}},
        {"user-agent : spaced", {"User-Agent: agent/1.0", "user-agent : spaced"}},
    };
    THttpTestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        // The server is shared by all cases, so the count is compared with the one before; the
        // last record is then known to belong to this case.
        const int before = server.RequestCount();
        auto request = OpenOn(server.Port(), "agent");
        request->AddHeader(c.added);
        ASSERT_EQ(request->Send(), 0u);
        ASSERT_EQ(server.RequestCount(), before + 1);
        std::vector<std::string> agentLines;
        for (const std::string& line : server.Requests().back().HeaderLines()) {
            // "user-agent" is 10 characters long. Comparing only this start also catches
            // User-Agent-Extra, which is why that line appears among the expected ones.
            std::string head = line.substr(0, 10);
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char can hold.
            for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (head == "user-agent") agentLines.push_back(line);
        }
        EXPECT_EQ(agentLines, c.agentLines);
        EXPECT_EQ(request->RawRequestHeaders(), server.Requests().back().headerBlock);
    }
}

// Bad arguments give a null pointer and not an object that fails later. A null session or
// connection is passed on as null, so a chain of opens can be checked once at its end.
TEST_F(InetRequestTest, ConnectionNeedsAHost) {
    auto session = TInetSession::Open("agent");
    EXPECT_EQ(TInetConnection::Open(session, "", 80, "", ""), nullptr);
    EXPECT_EQ(TInetConnection::Open(nullptr, "h", 80, "", ""), nullptr);
    EXPECT_EQ(TInetRequest::Open(nullptr, "x", false), nullptr);
}

}  // namespace
