// The one recheck that runs into the real deadline: a page that stalls
// after its headers. The runner gives up after its 60 s and ends the helper
// and its browser before it deletes the job: nothing is written afterwards.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../engine/engine_test_env.h"
#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "platform/processes.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using bvtest::THttpScript;

TEST(EdgeRealtimeTest, StalledPageOutlastsTheRunnerWhichEndsTheHelperAndItsBrowser) {
    int argc = 1;
    char name[] = "edge_realtime_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    bvtest::EngineTestEnv env;
    env.UseHelperProgram(BV_EDGE_PROGRAM);
    bvtest::THttpTestServer server;
    server.Answer("/stall", THttpScript()
                                .Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Stall: 1\r\n"
                                      "Content-Length: 1000\r\n\r\n<p>half a bo")
                                .Stall());

    QElapsedTimer timer;
    timer.start();
    std::int32_t status = -1;
    std::string finalUrl = "unset", headers = "unset", page = "unset";
    RunEdgeHelper(server.Url("/stall"), status, finalUrl, headers, page);
    EXPECT_GE(timer.elapsed(), 59000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(finalUrl, "");
    EXPECT_EQ(headers, "");
    EXPECT_EQ(page, "");

    // Nothing of the job is left, and nothing can come later: the helper
    // and its browser are gone.
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(Engine().TempDir, ec));
    const auto left = [] {
        int n = 0;
        for (const pid_t pid : RunningProcessIds()) {
            const std::string line = bvtest::ProcessCommandLine(pid);
            if ((line.find(Engine().TempDir) != std::string::npos ||
                 line.find(Engine().EdgeDataDir) != std::string::npos) &&
                bvtest::IsRunningProcess(pid))
                ++n;
        }
        return n;
    };
    // Killed processes may take a moment to be gone.
    QElapsedTimer gone;
    gone.start();
    while (left() > 0 && gone.elapsed() < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(left(), 0);
}

}  // namespace
