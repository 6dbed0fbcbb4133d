/*
 * Runs real check workers against a local HTTP server, a port that refuses connections or a fake
 * browser helper, and checks what they hand back. Run builds one worker, fills in its fields,
 * starts it and pumps events until the hand-back has copied the fields on the main thread and the
 * worker has deleted itself. The stalled-request test builds its worker by hand, because it has to
 * act while the request is still open. Two further tests cover the reuse of pooled threads and the
 * lowering of a thread's priority.
 */
#include "engine/check/check_thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <QPointer>

#include "check_test_world.h"

namespace {

using bvtest::FakeRecheckRunner;
using bvtest::THttpScript;
using bvtest::THttpTestServer;

// What the hand-back saw, copied on the main thread.
struct THandBack {
    bool done = false;
    bool onMainThread = false;
    // Starts at -1, as does the status, so that a field the hand-back never wrote can't pass for a
    // real value: status 0 is a genuine outcome, meaning no response.
    std::int32_t row = -1;
    std::int32_t status = -1;
    std::string finalUrl;
    std::string headers;
    std::string content;
    int attemptsLeft = -1;
    int niceAtStart = 0;
};

// The two members live for one whole test, so the number of clients made adds up over several Run
// calls in the same test.
class CheckThreadTest : public ::testing::Test {
protected:
    // Runs one worker as the scheduler sets it up and waits until it has
    // handed back and freed itself.
    THandBack Run(const std::string& url, bool viaBrowser = false) {
        THandBack result;
        // The lambda writes into a local of Run by reference. The fields are copied out here
        // because the worker frees itself after the hand-back, so nothing may be read from it
        // later.
        auto* thread = new TCheckThread([&result](TCheckThread& t) {
            result.done = true;
            result.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            result.row = t.Row;
            result.status = t.StatusCode;
            result.finalUrl = t.FinalUrl;
            result.headers = t.ResponseHeaders;
            result.content = t.Content;
            result.attemptsLeft = t.Attempts;
        });
        // QPointer turns null when the object is destroyed, which lets the wait below see the
        // worker's deletion without touching a dangling pointer.
        QPointer<TCheckThread> alive(thread);
        EXPECT_EQ(thread->stackSize(), kCheckThreadStackSize);
        EXPECT_EQ(thread->ClassName(), "TCheckThread");
        // Everything the worker reads is set before start(); from then on it runs on another
        // thread.
        thread->Row = 7;
        thread->ViaBrowser = viaBrowser;
        thread->Url = url;
        // Allows a first request and one repeat. A good first answer leaves 1 in the hand-back,
        // two failed requests leave 0.
        thread->Attempts = 2;
        thread->UserAgent = "bv-check-test";
        thread->Timeout = 60;
        thread->start();
        // Waiting for the hand-back alone would let Run return while the worker still exists.
        // Events must be pumped during the wait, since the hand-back runs on this very thread.
        EXPECT_TRUE(bvtest::WaitWithEvents([&] { return result.done && alive.isNull(); }, 60000));
        return result;
    }
    bvtest::EngineTestEnv env_;
    bvtest::QuickClients clients_;
};

std::string Filler(std::size_t n) {
    // Appends pieces of 17 characters until the length is reached, then trims: for 5000 that is
    // 295 pieces, 5015 characters, cut back to 5000.
    std::string s;
    while (s.size() < n) s += "0123456789abcdef ";
    s.resize(n);
    return s;
}

TEST_F(CheckThreadTest, SecondRequestOnlyAfterAFailureOrANon2xxStatus) {
    THttpTestServer server;
    server.Answer("/ok", THttpScript::Response(200, {"Content-Type: text/html"}, "<html>fine</html>"));
    int calls = 0;
    // The two answers differ only in their body, so the text handed back tells which of the two
    // responses was kept.
    server.AnswerWith("/gone", [&calls](const bvtest::THttpRequestRecord&) {
        ++calls;
        return THttpScript::Response(404, {"Content-Type: text/html"}, calls == 1 ? "first body" : "second body");
    });
    int flaky = 0;
    // Fails once with 503 and succeeds from the second request on.
    server.AnswerWith("/flaky", [&flaky](const bvtest::THttpRequestRecord&) {
        return ++flaky == 1 ? THttpScript::Response(503, {"Content-Type: text/html"}, "busy")
                            : THttpScript::Response(200, {"Content-Type: text/html"}, "<html>back</html>");
    });

    THandBack ok = Run(server.Url("/ok"));
    EXPECT_TRUE(ok.onMainThread);
    EXPECT_EQ(ok.row, 7);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.content, "<html>fine</html>");
    EXPECT_EQ(ok.finalUrl, server.Url("/ok"));
    EXPECT_EQ(ok.attemptsLeft, 1);
    EXPECT_EQ(server.RequestCount("/ok"), 1);

    THandBack gone = Run(server.Url("/gone"));
    EXPECT_EQ(gone.status, 404);
    // The repeat's response replaces the first one even though it is a 404 again.
    EXPECT_EQ(gone.content, "second body");
    EXPECT_NE(gone.headers.find("404"), std::string::npos);
    EXPECT_EQ(server.RequestCount("/gone"), 2);

    THandBack back = Run(server.Url("/flaky"));
    EXPECT_EQ(back.status, 200);
    EXPECT_EQ(back.content, "<html>back</html>");
    EXPECT_EQ(server.RequestCount("/flaky"), 2);

    // The request carries the worker's settings.
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Header("User-Agent"), "bv-check-test");
    // Run sets no language, so this value comes from the engine and not from the test's settings.
    EXPECT_EQ(requests.back().Header("Accept-Language"), "en");
}

// With nobody listening on the port, both attempts fail before any response arrives, which uses up
// the 2 attempts and leaves status 0 with an empty body.
TEST_F(CheckThreadTest, NoResponseHandsBackStatusZero) {
    bvtest::TRefusedPort refused;
    const std::string url = "http://127.0.0.1:" + std::to_string(refused.Port()) + "/x";
    THandBack r = Run(url);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.content, "");
    EXPECT_EQ(r.attemptsLeft, 0);
}

TEST_F(CheckThreadTest, EveryRequestHasItsOwnClientFromTheEngineFactory) {
    bvtest::TRefusedPort refused;
    THandBack r = Run("http://127.0.0.1:" + std::to_string(refused.Port()) + "/x");
    EXPECT_EQ(r.status, 0);
    // Two attempts, two clients.
    EXPECT_EQ(clients_.made, 2);

    THttpTestServer server;
    server.Answer("/ok", THttpScript::Response(200, {"Content-Type: text/html"}, "<html>fine</html>"));
    EXPECT_EQ(Run(server.Url("/ok")).status, 200);
    // Two clients from the refused URL plus one for the page that answers at the first request.
    EXPECT_EQ(clients_.made, 3);
}

TEST_F(CheckThreadTest, BinaryLookingResponsesAreCutTo1000Bytes) {
    THttpTestServer server;
    const std::string body = Filler(5000);
    struct TCase {
        std::string target;
        std::vector<std::string> headers;
        std::size_t expected;
    };
    // Either the URL's path or the content type can cause the cut. "/doc.PDF?x=1" is cut although
    // it is served as text/html, so the ending counts in any letter case and without the query;
    // "/blob" is cut for its type alone, and so is a response that names no type.
    const std::vector<TCase> cases = {
        {"/doc.PDF?x=1", {"Content-Type: text/html"}, 1000},
        {"/archive.zip", {"Content-Type: text/plain"}, 1000},
        {"/data.json", {"Content-Type: application/json; charset=utf-8"}, 5000},
        {"/blob", {"Content-Type: application/octet-stream"}, 1000},
        {"/nothing-said", {}, 1000},
        {"/page", {"Content-Type: application/xhtml+xml"}, 5000},
        {"/plain", {"Content-Type: TEXT/Plain"}, 5000},
        {"/image.png", {"Content-Type: image/png"}, 1000},
    };
    for (const TCase& c : cases) server.Answer(c.target, THttpScript::Response(200, c.headers, body));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.target);
        THandBack r = Run(server.Url(c.target));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.content.size(), c.expected);
        // A shortened body still counts as a success, so no second request follows.
        EXPECT_EQ(server.RequestCount(c.target), 1);
    }
    // The requested URL decides, not the redirect target.
    server.Answer("/to-pdf", THttpScript::Redirect(302, "/doc.pdf"));
    server.Answer("/doc.pdf", THttpScript::Response(200, {"Content-Type: text/html"}, body));
    // "/to-pdf" has no telling ending and the final answer is text/html, so all 5000 bytes arrive
    // although the redirect leads to a .pdf.
    EXPECT_EQ(Run(server.Url("/to-pdf")).content.size(), 5000u);
}

TEST_F(CheckThreadTest, BrowserRowsRunTheHelperInsteadOfRequests) {
    THttpTestServer server;
    FakeRecheckRunner runner;
    const std::string url = server.Url("/page");
    runner.Answer(url, {200, url + "/final", "<html>from the browser</html>"});
    THandBack r = Run(url, true);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.finalUrl, url + "/final");
    EXPECT_EQ(r.content, "<html>from the browser</html>");
    // One helper call although the worker has 2 attempts.
    EXPECT_EQ(runner.Calls()[url], 1);
    EXPECT_EQ(server.RequestCount(), 0);
    // The helper's wait watches the check's abort flag.
    EXPECT_EQ(runner.AbortAnswers()[url], 0);
    SetCheckAbort(true);
    Run(url, true);
    // Cleared again at once because the flag outlives the worker: left set, it would also reach
    // the run below.
    SetCheckAbort(false);
    EXPECT_EQ(runner.AbortAnswers()[url], 1);

    // The helper timed out: status 0 and empty texts.
    THandBack none = Run(server.Url("/other"), true);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.finalUrl, "");
    EXPECT_EQ(none.headers, "");
    EXPECT_EQ(none.content, "");
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(CheckThreadTest, ClosingTheHandlesEndsAStalledRequestAtOnce) {
    THttpTestServer server;
    server.Answer("/stall", THttpScript().Stall());
    THandBack result;
    auto* thread = new TCheckThread([&result](TCheckThread& t) {
        result.done = true;
        result.status = t.StatusCode;
    });
    QPointer<TCheckThread> alive(thread);
    thread->Url = server.Url("/stall");
    // A single attempt, so that no repeat can stall again after the handles are closed.
    thread->Attempts = 1;
    thread->start();
    ASSERT_TRUE(server.WaitForRequestCount(1, 60000));
    // The server has seen the request and the worker holds its handles, so closing them hits a
    // request that is truly under way and not one about to start.
    ASSERT_TRUE(bvtest::WaitWithEvents([&] { return thread->HasWinInet(); }, 60000));
    const auto start = std::chrono::steady_clock::now();
    thread->CloseClientHandles();
    ASSERT_TRUE(bvtest::WaitWithEvents([&] { return result.done && alive.isNull(); }, 60000));
    // The limit is far below the 60 seconds the waits allow, so a request that merely ran into a
    // long timeout would fail here.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    EXPECT_EQ(result.status, 0);
}

TEST_F(CheckThreadTest, AWorkerStartedAfterAnotherHasEndedRunsOnTheThreadItLeft) {
    THttpTestServer server;
    server.Answer("/ok", THttpScript::Response(200, {"Content-Type: text/html"}, "<html>fine</html>"));
    EXPECT_EQ(Run(server.Url("/ok")).status, 200);
    // The worker object can be gone before its thread is back among the idle ones. Without this
    // wait the second run might find no idle thread and make a new one.
    ASSERT_TRUE(bvtest::WaitWithEvents([] { return CheckWorkerThreads().IdleThreads() > 0; }, 5000));
    const std::size_t made = CheckWorkerThreads().ThreadsMade();
    EXPECT_EQ(Run(server.Url("/ok")).status, 200);
    EXPECT_EQ(CheckWorkerThreads().ThreadsMade(), made);
}

TEST(CheckThreadPriorityTest, LowestPriorityRaisesTheNiceValueOfTheCallingThreadOnly) {
    const auto mainTid = static_cast<id_t>(::syscall(SYS_gettid));
    const int mainBefore = ::getpriority(PRIO_PROCESS, mainTid);
    int before = 0;
    int after = 0;
    // On Linux the nice value belongs to a thread, and getpriority accepts a thread id under
    // PRIO_PROCESS. A thread of its own also keeps the raised value away from later tests.
    std::thread worker([&] {
        const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
        before = ::getpriority(PRIO_PROCESS, tid);
        SetCurrentThreadLowestPriority();
        after = ::getpriority(PRIO_PROCESS, tid);
    });
    worker.join();
    // The nice value goes up by 10 and stops at 19, the highest there is: 0 becomes 10, 15 becomes
    // 19.
    EXPECT_EQ(after, std::min(before + 10, 19));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, mainTid), mainBefore);
}

}  // namespace

// Run dereferences QCoreApplication::instance(), so an application object has to exist before the
// tests start; gtest's stock main makes none.
int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
