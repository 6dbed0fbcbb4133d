// The check road with the real browser recheck: failed rows go through
// RunEdgeHelper to the real helper program and headless Chromium.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "check_test_world.h"
#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "foundation/simple_ini.h"
#include "platform/answer_hook.h"
#include "support/job_temp_folders.h"
#include "platform/processes.h"

namespace {

namespace fs = std::filesystem;
using bvtest::CheckWorld;
using bvtest::NormalPage;
using bvtest::THttpRequestRecord;
using bvtest::THttpScript;
using bvtest::THttpTestServer;
using bvtest::TPair;

TEST(EdgeRecheckRoadTest, BotWallPassesInTheBrowserAndAMissingPageStaysMissing) {
    CheckWorld world;
    world.env.UseHelperProgram(BV_EDGE_PROGRAM);

    THttpTestServer server;
    // Turns away a client without the browser's hints.
    server.AnswerWith("/wall", [](const THttpRequestRecord& r) {
        if (r.Header("sec-ch-ua").empty())
            return THttpScript::Response(403, {"Content-Type: text/html"}, NormalPage("Bots keep out"));
        return THttpScript::Response(200, {"Content-Type: text/html"}, NormalPage("Welcome"));
    });
    server.Answer("/gone", THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Gone")));
    world.AddRows({server.Url("/wall"), server.Url("/gone")});
    world.RunCheck();

    EXPECT_EQ(world.FinalPair(0), TPair("", "OK"));
    EXPECT_EQ(world.FinalPair(1), TPair("404", "file not found"));
    int withoutHints = 0, withHints = 0;
    for (const THttpRequestRecord& r : server.Requests()) {
        if (r.target != "/wall") continue;
        (r.Header("sec-ch-ua").empty() ? withoutHints : withHints)++;
    }
    // The check's own request and its retry, then one recheck in the browser.
    EXPECT_EQ(withoutHints, 2);
    EXPECT_EQ(withHints, 1);
}

// Answers a plain client with 404 and lets a browser (it sends the client
// hints) wait for ever: the recheck is under way for as long as a test needs.
THttpScript StallForBrowsers(const THttpRequestRecord& r) {
    if (r.Header("sec-ch-ua").empty())
        return THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Gone"));
    return THttpScript()
        .Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n<p>ha")
        .Stall();
}

int BrowserRequests(const THttpTestServer& server, const std::string& target) {
    int n = 0;
    for (const THttpRequestRecord& r : server.Requests())
        if (r.target == target && !r.Header("sec-ch-ua").empty()) ++n;
    return n;
}

// The running helpers of this data folder's jobs, with the URL of each job.
std::vector<std::pair<pid_t, std::string>> RunningHelpers() {
    std::vector<std::pair<pid_t, std::string>> helpers;
    const std::string prefix = "/cmd=\"" + Engine().TempDir + "/";
    for (const pid_t pid : RunningProcessIds()) {
        const std::vector<std::string> args = ProcessArguments(pid);
        if (args.size() < 2 || !args[1].starts_with(prefix) || !bvtest::IsRunningProcess(pid)) continue;
        // /cmd="<job>": the job file between the quotes.
        const std::string job = args[1].substr(6, args[1].size() - 7);
        TMySimpleIni ini;
        ini.LoadFromFile(job);
        helpers.emplace_back(pid, ini.ReadString("url", ""));
    }
    return helpers;
}

std::vector<std::string> NamesIn(const std::string& folder, const std::string& start = "") {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(start)) names.push_back(name);
    }
    return names;
}

// The real runner whose clock never moves: only an answer, the helper's end
// or an abort stops its wait.
class FrozenClockRunner {
public:
    FrozenClockRunner() {
        previous_ =
            SetEdgeHelperRunner([](const std::string& url, std::int32_t& status, std::string& finalUrl,
                                   std::string& headers, std::string& page, const TEdgeAbortPredicate& aborted) {
                TEdgeHelperWait frozen;
                frozen.ticks = [] { return std::uint64_t{1000}; };
                RunEdgeHelperProgram(url, status, finalUrl, headers, page, aborted, frozen);
            });
    }
    ~FrozenClockRunner() { SetEdgeHelperRunner(std::move(previous_)); }
    FrozenClockRunner(const FrozenClockRunner&) = delete;
    FrozenClockRunner& operator=(const FrozenClockRunner&) = delete;

private:
    TEdgeHelperRunner previous_;
};

TEST(EdgeRecheckRoadTest, AHelperKilledDuringItsRecheckLeavesTheFirstResultAtOnce) {
    CheckWorld world;
    world.env.UseHelperProgram(BV_EDGE_PROGRAM);
    THttpTestServer server;
    server.AnswerWith("/404", StallForBrowsers);
    server.AnswerWith("/wall", [](const THttpRequestRecord& r) {
        if (r.Header("sec-ch-ua").empty())
            return THttpScript::Response(403, {"Content-Type: text/html"}, NormalPage("Bots keep out"));
        return THttpScript::Response(200, {"Content-Type: text/html"}, NormalPage("Welcome"));
    });
    const FrozenClockRunner frozen;
    world.AddRows({server.Url("/404"), server.Url("/wall")});
    world.StartCheck();
    // The browser has asked for the page: the helper is in the middle of it.
    ASSERT_TRUE(bvtest::WaitWithEvents([&] { return BrowserRequests(server, "/404") > 0; }, 60000));
    bool killed = false;
    for (const auto& [pid, url] : RunningHelpers()) {
        if (url != server.Url("/404")) continue;
        ::kill(pid, SIGKILL);
        killed = true;
    }
    ASSERT_TRUE(killed);
    ASSERT_TRUE(world.WaitForCheckEnd(60000));
    ASSERT_TRUE(world.WaitForWorkersGone());
    EXPECT_EQ(world.FinalPair(0), TPair("404", "file not found"));
    EXPECT_EQ(world.FinalPair(1), TPair("", "OK"));
}

TEST(EdgeRecheckRoadTest, AbortWhileTwoRechecksRunKeepsBothFirstResultsAndEndsTheHelpersFirst) {
    std::vector<std::string> boxes;
    SetAnswerHook([&](const TMessageRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    CheckWorld world;
    world.env.UseHelperProgram(BV_EDGE_PROGRAM);
    THttpTestServer server;
    server.AnswerWith("/slow1", StallForBrowsers);
    server.AnswerWith("/slow2", StallForBrowsers);
    world.AddRows({server.Url("/slow1"), server.Url("/slow2")});
    world.StartCheck();
    ASSERT_TRUE(bvtest::WaitWithEvents(
        [&] { return BrowserRequests(server, "/slow1") > 0 && BrowserRequests(server, "/slow2") > 0; }, 60000));
    const std::vector<std::string> folders = NamesIn(Engine().EdgeDataDir);
    EXPECT_EQ(folders.size(), 2u);
    world.check.CheckAbort();
    ASSERT_TRUE(world.WaitForWorkersGone());
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(world.FinalPair(row), TPair("404", "file not found"));
        EXPECT_EQ(world.CellPair(row), TPair("404", "file not found"));
    }
    // The helpers and their browsers went before the check's end removed
    // their folders and the job files.
    EXPECT_TRUE(bvtest::WaitWithEvents([] { return bvtest::RunningProcessesNaming(Engine().DataDir) == 0; }, 10000));
    EXPECT_TRUE(NamesIn(Engine().EdgeDataDir).empty());
    EXPECT_TRUE(NamesIn(Engine().TempDir).empty());
    EXPECT_TRUE(boxes.empty());
    SetAnswerHook({});
}

TEST(EdgeRecheckRoadTest, ABrokenStatusLineStaysAnErrorAfterItsRecheck) {
    CheckWorld world;
    world.env.UseHelperProgram(BV_EDGE_PROGRAM);
    THttpTestServer server;
    server.Answer("/nonsense",
                  THttpScript()
                      .Send("HTTP/1.1 abc nonsense\r\nContent-Type: text/html\r\n\r\n" + NormalPage("Nonsense"))
                      .Close());
    world.AddRows({server.Url("/nonsense")});
    world.RunCheck();
    EXPECT_EQ(world.FinalPair(0), TPair("0", "error"));
    // The browser did see it.
    EXPECT_EQ(BrowserRequests(server, "/nonsense"), 1);
}

TEST(EdgeRecheckRoadTest, BrowsersLeaveNoTemporaryFilesAndALongHomeStillWorks) {
    // The long TMPDIR of the test program.
    const std::string tmp = std::getenv("TMPDIR");
    bvtest::EngineTestEnv env;
    env.UseHelperProgram(BV_EDGE_PROGRAM);
    // A data folder below a home of more than 100 characters.
    const std::string home = env.Dir().File(std::string(60, 'h') + "/" + std::string(50, 'o'));
    ASSERT_GT(home.size(), 100u);
    Engine().DataDir = home + "/.config/tollav/QV-Brokvine";
    Engine().TempDir = Engine().DataDir + "/temp";
    Engine().EdgeDataDir = Engine().DataDir + "/edgedata";
    fs::create_directories(Engine().TempDir);
    fs::create_directories(Engine().EdgeDataDir);
    THttpTestServer server;
    server.Answer("/page", THttpScript::Response(200, {"Content-Type: text/html"}, NormalPage("Page")));
    server.AnswerWith("/stall", StallForBrowsers);

    std::int32_t status = 0;
    std::string finalUrl, headers, page;
    RunEdgeHelper(server.Url("/page"), status, finalUrl, headers, page);
    EXPECT_EQ(status, 200);
    EXPECT_NE(page.find("Some ordinary text"), std::string::npos);

    // A helper killed in the middle of its page.
    std::thread worker([&] {
        std::int32_t s = 0;
        std::string f, h, p;
        TEdgeHelperWait frozen;
        frozen.ticks = [] { return std::uint64_t{1000}; };
        RunEdgeHelperProgram(server.Url("/stall"), s, f, h, p, {}, frozen);
    });
    const bool loading = bvtest::WaitWithEvents([&] { return BrowserRequests(server, "/stall") > 0; }, 60000);
    for (const auto& helper : RunningHelpers()) ::kill(helper.first, SIGKILL);
    worker.join();
    EXPECT_TRUE(loading);
    EXPECT_TRUE(bvtest::WaitWithEvents([] { return bvtest::RunningProcessesNaming(Engine().DataDir) == 0; }, 10000));
    // Neither the system's temporary folder nor our private one keeps anything
    // of the browsers.
    EXPECT_TRUE(NamesIn(tmp, ".org.chromium").empty());
    EXPECT_TRUE(NamesIn(tmp, "org.chromium").empty());
    EXPECT_EQ(bvtest::JobTempFoldersOf(Engine().TempDir), std::vector<std::string>());
}

}  // namespace

int main(int argc, char** argv) {
    // Every recheck of the program runs under a TMPDIR of 100 bytes, far too
    // long for the socket the browser puts below its temporary folder, were
    // that folder inside it.
    const bvtest::TmpDirOfLength tmp(100);
    return bvtest::RunCheckTests(argc, argv);
}
