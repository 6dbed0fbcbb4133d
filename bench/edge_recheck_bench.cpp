// The browser recheck on loopback: one recheck of a 200 page through
// RunEdgeHelper, six at once, how long the runner goes on waiting for a
// helper that was killed in the middle of its page, and the peak memory of
// the helper program itself next to its browser's. Wall time, as the user
// waits for it.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/check/edge_cache_cleanup.h"
#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "foundation/simple_ini.h"
#include "platform/processes.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace {

// One world for all cases: the helper copied beside the program, the data
// folders, the server with its pages.
struct TWorld {
    TWorld() {
        env.UseHelperProgram(BV_EDGE_PROGRAM);
        for (int i = 0; i < 6; ++i)
            server.Answer("/page" + std::to_string(i),
                          bvtest::THttpScript::Response(200, {"Content-Type: text/html"},
                                                        "<p>Page " + std::to_string(i) + " of the bench.</p>"));
        // The browser's request never gets its page.
        server.Answer("/stall", bvtest::THttpScript().Stall());
    }
    bvtest::EngineTestEnv env;
    bvtest::THttpTestServer server;
};

TWorld& World() {
    static TWorld world;
    return world;
}

void Recheck(int i, benchmark::State& state) {
    std::int32_t status = 0;
    std::string finalUrl, headers, page;
    RunEdgeHelper(World().server.Url("/page" + std::to_string(i)), status, finalUrl, headers, page);
    if (status != 200) state.SkipWithError("the recheck failed");
}

void BM_RecheckOnePage(benchmark::State& state) {
    for (auto _ : state) Recheck(0, state);
    CleanupEdgeCacheDirs(true);
}
BENCHMARK(BM_RecheckOnePage)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RecheckSixAtOnce(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (int i = 0; i < 6; ++i) workers.emplace_back([i, &state] { Recheck(i, state); });
        for (std::thread& w : workers) w.join();
    }
    CleanupEdgeCacheDirs(true);
}
BENCHMARK(BM_RecheckSixAtOnce)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The helpers that run a job of the bench's temp folder.
std::vector<pid_t> RunningHelpers() {
    std::vector<pid_t> helpers;
    const std::string job = "/cmd=\"" + Engine().TempDir + "/";
    for (pid_t pid : RunningProcessIds())
        if (bvtest::ProcessCommandLine(pid).find(job) != std::string::npos) helpers.push_back(pid);
    return helpers;
}

// From the moment the helper is killed to the runner's return.
void BM_RecheckOfAKilledHelper(benchmark::State& state) {
    for (auto _ : state) {
        const int before = World().server.RequestCount("/stall");
        std::chrono::steady_clock::time_point end;
        std::thread worker([&] {
            std::int32_t status = 0;
            std::string finalUrl, headers, page;
            RunEdgeHelper(World().server.Url("/stall"), status, finalUrl, headers, page);
            end = std::chrono::steady_clock::now();
        });
        while (World().server.RequestCount("/stall") == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = std::chrono::steady_clock::now();
        for (pid_t pid : RunningHelpers()) ::kill(pid, SIGKILL);
        worker.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    CleanupEdgeCacheDirs(true);
}
BENCHMARK(BM_RecheckOfAKilledHelper)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A /proc file's text; "" once the process is gone.
std::string ProcText(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The "VmHWM" or "VmRSS" line of a process, in kB; 0 when it is gone.
long StatusKb(pid_t pid, const std::string& key) {
    const std::string text = ProcText(pid, "status");
    const auto at = text.find(key + ":");
    return at == std::string::npos ? 0 : std::stol(text.substr(at + key.size() + 1));
}

// Runs one job with the helper started directly and samples the memory of
// the helper and of its browser's processes until it ends.
void BM_HelperPeakMemory(benchmark::State& state) {
    long helperPeakKb = 0;
    long browserPeakKb = 0;
    for (auto _ : state) {
        const std::string job = Engine().TempDir + "/memory.ini";
        const std::string cacheDir = Engine().EdgeDataDir + "/memory";
        TMySimpleIni ini;
        ini.WriteString("cachedir", cacheDir);
        ini.WriteString("url", World().server.Url("/page0"));
        ini.SaveToFile(job);
        QProcess helper;
        helper.start(QString::fromStdString(World().env.ProgramFolder() + "/bvedge"),
                     {QString::fromStdString("/cmd=\"" + job + "\"")});
        helper.waitForStarted();
        const auto pid = static_cast<pid_t>(helper.processId());
        while (!helper.waitForFinished(20)) {
            helperPeakKb = std::max(helperPeakKb, StatusKb(pid, "VmHWM"));
            long browserKb = 0;
            for (pid_t other : RunningProcessIds()) {
                const std::string cmdline = ProcText(other, "cmdline");
                if (cmdline.find(cacheDir) != std::string::npos) browserKb += StatusKb(other, "VmRSS");
            }
            browserPeakKb = std::max(browserPeakKb, browserKb);
        }
    }
    state.counters["helper_peak_MB"] = static_cast<double>(helperPeakKb) / 1024.0;
    state.counters["browser_peak_MB"] = static_cast<double>(browserPeakKb) / 1024.0;
    CleanupEdgeCacheDirs(true);
}
BENCHMARK(BM_HelperPeakMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
