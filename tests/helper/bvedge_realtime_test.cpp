// The one recheck that runs into the real deadlines: a page that stalls
// after its headers. The runner gives up after its 60 s; the helper, whose
// own navigation wait is as long and started later, still writes its result
// and marker afterwards, which nobody reads.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <string>

#include "../engine/engine_test_env.h"
#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "foundation/crc32.h"
#include "foundation/simple_ini.h"
#include "support/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using bvtest::THttpScript;

TEST(EdgeRealtimeTest, StalledPageOutlastsTheRunnerAndTheHelperWritesLate) {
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

    // The helper's own result comes some seconds later.
    std::string job, marker;
    const auto findFiles = [&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Engine().TempDir, ec)) {
            const std::string file = entry.path().string();
            if (file.ends_with(".ini")) job = file;
            if (file.ends_with(".done")) marker = file;
        }
        return !job.empty() && !marker.empty();
    };
    while (!findFiles() && timer.elapsed() < 80000) QThread::msleep(100);
    ASSERT_FALSE(marker.empty());
    TMySimpleIni result;
    ASSERT_TRUE(result.LoadFromFile(job));
    EXPECT_EQ(result.ReadInteger("Statuscode", -1), 0);
    EXPECT_EQ(result.ReadString("UrlAfterCheck", "x"), "");
    EXPECT_EQ(DecodeCheckedValue(result.ReadString("Header", "")),
              "Content-Type: text/html\r\nX-Stall: 1\r\nContent-Length: 1000\r\n");
    EXPECT_EQ(result.ReadString("Mem", ""), "Og==");
}

}  // namespace
