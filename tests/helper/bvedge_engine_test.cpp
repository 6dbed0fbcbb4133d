// What the helper's form makes of its browser engine's own faults: an engine
// that dies at any stage of a job, and a document reply whose status the
// engine made up. Stand-in engines (bash scripts on the DevTools pipe) die
// exactly where a test wants; the real Chromium is killed mid-load.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "edge_form_fixture.h"
#include "platform/answer_hook.h"
#include "support/http_test_server.h"

namespace {

using bvtest::THttpScript;
using bvtest::THttpTestServer;

// What a stand-in engine does. It answers every command: one page target, a
// session for it, an HTML text and about:blank as the page's URL; the rest
// get an empty result.
struct TStandIn {
    // The command at which it ends ("" for none), answered first or not.
    std::string endsAt;
    bool answersLast = true;
    // The document's response object, sent with the page's load events after
    // Page.navigate; empty: the page never loads.
    std::string response;
    // Where it would end it goes silent instead: its pipe stays open and
    // nothing more comes.
    bool goesSilent = false;
};

// Commands come on fd 3 and replies go out on fd 4, each message ended by a
// NUL byte. The command's keys come sorted, so its first "id" is its own.
constexpr const char* kStandInBody = R"sh(
id_re='"id":([0-9]+)'
method_re='"method":"([^"]+)"'
reply() { printf '{"id":%s,"result":%s}\0' "$1" "$2" >&4; }
event() { printf '{"method":"%s","sessionId":"S1","params":%s}\0' "$1" "$2" >&4; }
end_here() { [ "$GOES_SILENT" = yes ] && exec sleep 600; exit 0; }
while IFS= read -r -d '' msg <&3; do
    [[ $msg =~ $id_re ]] && id=${BASH_REMATCH[1]}
    [[ $msg =~ $method_re ]] && method=${BASH_REMATCH[1]}
    [ "$method" = "$ENDS_AT" ] && [ "$ANSWERS_LAST" = no ] && end_here
    case $method in
    Browser.getVersion) reply "$id" '{"product":"StandIn/1.0"}' ;;
    Target.getTargets) reply "$id" '{"targetInfos":[{"targetId":"T1","type":"page","url":"about:blank"}]}' ;;
    Target.attachToTarget) reply "$id" '{"sessionId":"S1"}' ;;
    Page.navigate)
        reply "$id" '{"frameId":"T1","loaderId":"L1"}'
        if [ -n "$RESPONSE" ]; then
            event Page.frameStartedLoading '{"frameId":"T1"}'
            event Network.responseReceived '{"requestId":"R1","frameId":"T1","type":"Document","response":'"$RESPONSE"'}'
            event Page.frameStoppedLoading '{"frameId":"T1"}'
        fi ;;
    Runtime.evaluate) reply "$id" '{"result":{"type":"string","value":"<html><body>The stand-in page.</body></html>"}}' ;;
    Target.getTargetInfo) reply "$id" '{"targetInfo":{"targetId":"T1","type":"page","url":"about:blank"}}' ;;
    *) reply "$id" '{}' ;;
    esac
    [ "$method" = "$ENDS_AT" ] && end_here
done
)sh";

// A document response as the engine reports it.
std::string Response(const std::string& protocol, int status, const std::string& statusText) {
    return R"({"url":"http://127.0.0.1:9/page","status":)" + std::to_string(status) + R"(,"statusText":")" +
           statusText + R"(","protocol":")" + protocol + R"(","headers":{"Content-Type":"text/html"}})";
}

class EdgeEngineTest : public bvtest::EdgeFormTest {
protected:
    void SetUp() override {
        SetAnswerHook([this](const TMessageRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        SetAnswerHook({});
        bvtest::EdgeFormTest::TearDown();
    }

    // Writes the stand-in as a program of that name and returns its path.
    std::string StandInBrowser(const std::string& name, const TStandIn& plan) const {
        const std::string path = dir.File(name);
        bvtest::WriteFileBytes(path, "#!/bin/bash\nENDS_AT='" + plan.endsAt +
                                         "'\nANSWERS_LAST=" + (plan.answersLast ? "yes" : "no") +
                                         "\nGOES_SILENT=" + (plan.goesSilent ? "yes" : "no") + "\nRESPONSE='" +
                                         plan.response + "'\n" + kStandInBody);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // The job ended with its result and marker far sooner than any wait but
    // the short one, also on a busy machine, and showed no box. A result
    // without the page's status has no URL either; none has the page's text.
    void ExpectEndedAtTheDeadline(const bvtest::TEdgeOutcome& r, qint64 elapsedMs, std::int32_t status,
                                  const std::string& url) const {
        EXPECT_LT(elapsedMs, 20000);
        EXPECT_TRUE(r.closed);
        EXPECT_TRUE(r.marker);
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.finalUrl, status == 0 ? "" : url);
        EXPECT_EQ(r.html, "");
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }

    THttpTestServer server;
    std::vector<std::string> boxes;
};

struct TEngineDeath {
    std::string name;
    // The stand-in; none: the real engine, killed once it reported the
    // document's response of a page whose body stalls.
    std::optional<TStandIn> standIn;
    int settleSeconds;
};

// Every wait of the job is far longer than the test allows: only the engine's
// end can close the form in time.
TEdgeWaits WaitsOfTenMinutes(int settleSeconds) {
    TEdgeWaits waits;
    waits.navigationMs = 600000;
    waits.settleSeconds = settleSeconds;
    waits.htmlMs = 600000;
    waits.sourceMs = 600000;
    return waits;
}

TEST_F(EdgeEngineTest, EngineThatDiesAtAnyStageEndsTheJobWithTheEmptyResult) {
    server.Answer("/stall", THttpScript()
                                .Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n"
                                      "<p>half a bo")
                                .Stall());
    const std::string page = Response("http/1.1", 200, "OK");
    const std::vector<TEngineDeath> cases = {
        {"after answering Browser.getVersion", TStandIn{"Browser.getVersion", true, ""}, 600},
        {"when asked for its page target", TStandIn{"Target.getTargets", false, ""}, 600},
        {"after answering Page.navigate", TStandIn{"Page.navigate", true, ""}, 600},
        // The page's 200 was seen: it counts no more.
        {"when asked for the page's HTML", TStandIn{"Runtime.evaluate", false, page}, 1},
        {"when asked for the page's URL", TStandIn{"Target.getTargetInfo", false, Response("http/1.1", 404, "")}, 1},
        {"killed while the page loads", std::nullopt, 600},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TEngineDeath& c = cases[i];
        SCOPED_TRACE(c.name);
        boxes.clear();
        browserProgram = c.standIn ? StandInBrowser("stand-in-" + std::to_string(i), *c.standIn) : "chromium";
        QElapsedTimer timer;
        timer.start();
        const bvtest::TEdgeOutcome r = Run(
            server.Url("/stall"), WaitsOfTenMinutes(c.settleSeconds),
            [&](TfrmBVEdgeMain&, TWVLoader& loader) {
                if (c.standIn) return;
                const pid_t engine = loader.Pipe().Pid();
                ASSERT_GT(engine, 0);
                loader.Pipe().SetObserver([engine, killed = false](const QJsonObject& m) mutable {
                    if (killed || m.value("method").toString() != "Network.responseReceived" ||
                        m.value("params").toObject().value("type").toString() != "Document")
                        return;
                    killed = true;
                    ::kill(engine, SIGKILL);
                });
            },
            30000);
        // Far sooner than any of its waits, also on a busy machine.
        EXPECT_LT(timer.elapsed(), 20000);
        EXPECT_TRUE(r.closed);
        EXPECT_TRUE(r.marker);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.finalUrl, "");
        EXPECT_EQ(r.rawHeader, "Og==");
        EXPECT_EQ(r.rawMem, "Og==");
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
}

TEST_F(EdgeEngineTest, EngineThatNeverAnswersEndsTheJobAfterItsStartWait) {
    // Keeps the pipe open and reads nothing.
    const std::string path = dir.File("silent-engine");
    bvtest::WriteFileBytes(path, "#!/bin/sh\nexec sleep 600\n");
    ::chmod(path.c_str(), 0755);
    browserProgram = path;
    TEdgeWaits waits = WaitsOfTenMinutes(600);
    waits.engineStartMs = 1500;
    QElapsedTimer timer;
    timer.start();
    const bvtest::TEdgeOutcome r = Run("http://127.0.0.1:9/page", waits, {}, 30000);
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_TRUE(r.closed);
    EXPECT_TRUE(r.marker);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EdgeEngineTest, DocumentStatusTheEngineMadeUpCountsAsNone) {
    struct TStatusCase {
        std::string name;
        std::string response;
        std::int32_t status;
    };
    const std::vector<TStatusCase> cases = {
        // A reply without a status line.
        {"HTTP/0.9", Response("http/0.9", 200, "OK"), 0},
        // A status line without a number: the engine assumes 200.
        {"HTTP/1.1, assumed 200", Response("http/1.1", 200, ""), 0},
        {"HTTP/1.0, assumed 200", Response("http/1.0", 200, ""), 0},
        // HTTP/2 has no reason text at all.
        {"HTTP/2 200", Response("h2", 200, ""), 200},
        {"HTTP/1.1 404 without reason text", Response("http/1.1", 404, ""), 404},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TStatusCase& c = cases[i];
        SCOPED_TRACE(c.name);
        browserProgram = StandInBrowser("stand-in-" + std::to_string(i), TStandIn{"", true, c.response});
        const bvtest::TEdgeOutcome r = Run("http://127.0.0.1:9/page");
        ASSERT_TRUE(r.closed);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.finalUrl, "http://127.0.0.1:9/page");
    }
}

// The waits of a job in which only the stage's own deadline is short: an
// engine that goes silent in that stage can end the job in time only through
// it.
TEdgeWaits OnlyThisDeadlineShort(const std::function<void(TEdgeWaits&)>& stage) {
    TEdgeWaits waits = WaitsOfTenMinutes(1);
    waits.engineStartMs = 600000;
    waits.createMs = 600000;
    stage(waits);
    return waits;
}

constexpr int kShortDeadlineMs = 1500;
void ShortStart(TEdgeWaits& w) { w.engineStartMs = kShortDeadlineMs; }
void ShortCreation(TEdgeWaits& w) { w.createMs = kShortDeadlineMs; }
void ShortNavigation(TEdgeWaits& w) { w.navigationMs = kShortDeadlineMs; }
// The page's HTML and then its URL are asked for; neither comes.
void ShortPageResult(TEdgeWaits& w) { w.htmlMs = w.sourceMs = kShortDeadlineMs; }

struct TSilence {
    std::string name;
    TStandIn standIn;
    std::function<void(TEdgeWaits&)> stage;
    // What the result holds: nothing after a silence before the page
    // loaded; the page's status and URL, without its text, after it.
    std::int32_t status = 0;
};

TEST_F(EdgeEngineTest, EngineThatGoesSilentAtAnyStageEndsTheJobAtThatStagesDeadline) {
    const std::string url = "http://127.0.0.1:9/page";
    const std::vector<TSilence> cases = {
        {"before its first answer", TStandIn{"Browser.getVersion", false, "", true}, ShortStart},
        {"after answering Browser.getVersion", TStandIn{"Browser.getVersion", true, "", true}, ShortCreation},
        {"after answering Target.getTargets", TStandIn{"Target.getTargets", true, "", true}, ShortCreation},
        {"after attaching to the page", TStandIn{"Target.attachToTarget", true, "", true}, ShortCreation},
        {"after answering Page.navigate", TStandIn{"Page.navigate", true, "", true}, ShortNavigation},
        {"after the page loaded", TStandIn{"Runtime.evaluate", false, Response("http/1.1", 200, "OK"), true},
         ShortPageResult, 200},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TSilence& c = cases[i];
        SCOPED_TRACE(c.name);
        browserProgram = StandInBrowser("silent-" + std::to_string(i), c.standIn);
        QElapsedTimer timer;
        timer.start();
        const bvtest::TEdgeOutcome r = Run(url, OnlyThisDeadlineShort(c.stage), {}, 30000);
        ExpectEndedAtTheDeadline(r, timer.elapsed(), c.status, url);
    }
}

TEST_F(EdgeEngineTest, RealEngineStoppedAtAnyStageEndsTheJobAtThatStagesDeadline) {
    std::atomic<pid_t> engine{0};
    // The browser is stopped once its request for the page reached the
    // server, before the page's answer.
    server.AnswerWith("/stopping", [&engine](const bvtest::THttpRequestRecord&) {
        ::kill(engine.load(), SIGSTOP);
        return THttpScript::Response(200, {"Content-Type: text/html"}, "<p>Never shown.</p>");
    });
    server.Answer("/page", THttpScript::Response(200, {"Content-Type: text/html"}, "<p>The page.</p>"));
    // When the engine stops: at once (no test), or at the first message that
    // passes the test.
    struct TStop {
        std::string name;
        std::string target;
        std::function<bool(const QJsonObject&)> at;
        std::function<void(TEdgeWaits&)> stage;
        std::int32_t status = 0;
    };
    const auto isMethod = [](const QJsonObject& m, const char* method) {
        return m.value("method").toString() == method;
    };
    bool documentSeen = false;
    const std::vector<TStop> cases = {
        {"at its start", "/page", nullptr, ShortStart},
        {"when it answered Browser.getVersion", "/page",
         [](const QJsonObject& m) { return m.value("result").toObject().contains("product"); }, ShortCreation},
        // The server stops it.
        {"when it asked for the page", "/stopping", [](const QJsonObject&) { return false; }, ShortNavigation},
        {"when the page had loaded", "/page",
         [&](const QJsonObject& m) {
             if (isMethod(m, "Network.responseReceived") &&
                 m.value("params").toObject().value("type").toString() == "Document")
                 documentSeen = true;
             return documentSeen && isMethod(m, "Page.frameStoppedLoading");
         },
         ShortPageResult, 200},
    };
    for (const TStop& c : cases) {
        SCOPED_TRACE(c.name);
        documentSeen = false;
        QElapsedTimer timer;
        timer.start();
        const bvtest::TEdgeOutcome r = Run(
            server.Url(c.target), OnlyThisDeadlineShort(c.stage),
            [&](TfrmBVEdgeMain&, TWVLoader& loader) {
                const pid_t pid = loader.Pipe().Pid();
                ASSERT_GT(pid, 0);
                engine = pid;
                if (!c.at) {
                    ::kill(pid, SIGSTOP);
                    return;
                }
                loader.Pipe().SetObserver([pid, &c, stopped = false](const QJsonObject& m) mutable {
                    if (!stopped && c.at(m)) stopped = ::kill(pid, SIGSTOP) == 0;
                });
            },
            30000);
        ExpectEndedAtTheDeadline(r, timer.elapsed(), c.status, server.Url(c.target));
    }
}

}  // namespace
