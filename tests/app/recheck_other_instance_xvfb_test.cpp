// A second brokvine (its own data and runtime folders, the same program
// folder) that starts and closes while this instance's browser recheck runs:
// the other instance ends only helpers of its own, so this recheck gets the
// browser's answer. The other instance is the real program on a private X
// server, closed as a window manager closes a window.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "platform/processes.h"
#include "support/http_test_server.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"
// Xlib's macros break Qt and GoogleTest headers: it comes last.
#include "support/x11_windows.h"

namespace {

namespace fs = std::filesystem;
using bvtest::THttpRequestRecord;
using bvtest::THttpScript;

std::string g_noServer;
std::string g_display;

TEST(RecheckOtherInstance, AnotherInstanceStartingAndClosingLeavesOurRecheckAlone) {
    if (!g_noServer.empty()) GTEST_SKIP() << g_noServer;
    bvtest::EngineTestEnv env;
    // The real program folder: both instances' helper is the same program.
    Engine().ProgramFile = BV_BROKVINE_PATH;
    const std::string data = env.Dir().File("data");
    Engine().DataDir = data;
    Engine().TempDir = data + "/temp";
    Engine().EdgeDataDir = data + "/edgedata";
    fs::create_directories(Engine().TempDir);
    fs::create_directories(Engine().EdgeDataDir);

    // A slow bot wall: the browser's request waits until the other instance
    // has come and gone.
    std::atomic<bool> release = false;
    bvtest::THttpTestServer server;
    server.AnswerWith("/wall", [&](const THttpRequestRecord& r) {
        if (r.Header("sec-ch-ua").empty())
            return THttpScript::Response(403, {"Content-Type: text/html"}, "<html><body>Bots keep out</body></html>");
        bvtest::SleepUntil([&] { return release.load(); }, 60000);
        return THttpScript::Response(200, {"Content-Type: text/html"},
                                     "<html><head><title>Welcome</title></head><body>Welcome, human.</body></html>");
    });
    const auto browserAsked = [&] {
        for (const THttpRequestRecord& r : server.Requests())
            if (r.target == "/wall" && !r.Header("sec-ch-ua").empty()) return true;
        return false;
    };

    std::int32_t status = 0;
    std::string finalUrl, headers, page;
    std::atomic<bool> done = false;
    std::thread recheck([&] {
        RunEdgeHelper(server.Url("/wall"), status, finalUrl, headers, page);
        done = true;
    });
    const bool asked = bvtest::SleepUntil(browserAsked, 60000);

    // The other instance, on folders of its own.
    const std::string other = env.Dir().File("other");
    for (const char* sub : {"home", "config", "runtime"}) fs::create_directories(other + "/" + sub);
    fs::permissions(other + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    TProgramStart start;
    start.file = BV_BROKVINE_PATH;
    start.environment = {"HOME=" + other + "/home", "XDG_CONFIG_HOME=" + other + "/config",
                         "XDG_RUNTIME_DIR=" + other + "/runtime", "DISPLAY=" + g_display, "QT_QPA_PLATFORM=xcb"};
    TChildProcess instance;
    bvtest::TestDisplay display(g_display);
    bool started = false;
    bool closed = false;
    if (asked && display.IsOpen() && instance.Start(start)) {
        Window window = 0;
        started = bvtest::SleepUntil([&] { return (window = display.WindowOf(instance.Pid())) != 0; }, 30000);
        if (started) {
            display.Close(window);
            closed = bvtest::SleepUntil([&] { return instance.HasEnded(); }, 30000);
        }
    }
    instance.Kill();
    release = true;
    const bool answered = bvtest::SleepUntil([&] { return done.load(); }, 60000);
    recheck.join();

    ASSERT_TRUE(asked);
    EXPECT_TRUE(started);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(answered);
    EXPECT_EQ(status, 200);
    EXPECT_NE(page.find("Welcome, human."), std::string::npos) << page;
}

}  // namespace

int main(int argc, char** argv) {
    XInitThreads();
    bvtest::XvfbServer server;
    if (!server.Start())
        g_noServer = "no X server: " + server.Error();
    else
        g_display = server.DisplayName();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
