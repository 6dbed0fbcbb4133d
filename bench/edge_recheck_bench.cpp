// The browser recheck on loopback: one recheck of a 200 page through
// RunEdgeHelper and six at once, each beside the floor of the same page
// loaded by a cold `chromium --headless --dump-dom` (fresh browser data, as
// every job has), measured in turns so that both see the same load; where
// the time of one recheck goes, step by step; how long the runner goes on
// waiting for a helper that was killed in the middle of its page; and the
// peak memory of the helper program itself next to its browser's. Wall
// time, as the user waits for it.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/exception_reporter.h"
#include "engine/check/edge_cache_cleanup.h"
#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "foundation/file_queries.h"
#include "foundation/module_startup.h"
#include "foundation/simple_ini.h"
#include "helper/bvedge_main_form.h"
#include "platform/headless_browser.h"
#include "platform/processes.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The text every page of the bench carries, and how the floor proves it
// loaded the page.
std::string PageText(int i) { return "Page " + std::to_string(i) + " of the bench."; }

// One world for all cases: the helper copied beside the program, the data
// folders, the server with its pages.
struct TWorld {
    TWorld() {
        env.UseHelperProgram(BV_EDGE_PROGRAM);
        for (int i = 0; i < 6; ++i)
            server.Answer("/page" + std::to_string(i), bvtest::THttpScript::Response(200, {"Content-Type: text/html"},
                                                                                     "<p>" + PageText(i) + "</p>"));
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

// A cold run first, then the steady ones.
struct TSamples {
    double cold = 0;
    std::vector<double> steady;
    double Median() const {
        if (steady.empty()) return 0;
        std::vector<double> v = steady;
        std::sort(v.begin(), v.end());
        return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    void Add(double ms, bool first) {
        if (first)
            cold = ms;
        else
            steady.push_back(ms);
    }
};

constexpr int kSteadyRuns = 5;

// One recheck through the runner; False when the page did not come back.
bool Recheck(int i) {
    std::int32_t status = 0;
    std::string finalUrl, headers, page;
    RunEdgeHelper(World().server.Url("/page" + std::to_string(i)), status, finalUrl, headers, page);
    return status == 200 && page.find(PageText(i)) != std::string::npos;
}

// The floor: the browser alone, started cold on fresh browser data, prints
// the page's DOM and ends. The same switch as the helper's for root.
bool DumpDom(int i, const std::string& dataDir) {
    QStringList args = {"--headless", "--user-data-dir=" + QString::fromStdString(dataDir), "--dump-dom",
                        QString::fromStdString(World().server.Url("/page" + std::to_string(i)))};
    if (::geteuid() == 0) args.prepend("--no-sandbox");
    QProcess browser;
    browser.setProcessChannelMode(QProcess::SeparateChannels);
    browser.setStandardErrorFile(QProcess::nullDevice());
    browser.start("chromium", args);
    if (!browser.waitForFinished(120000)) {
        browser.kill();
        browser.waitForFinished();
        return false;
    }
    return browser.readAllStandardOutput().toStdString().find(PageText(i)) != std::string::npos;
}

std::string FloorDataDir(int i) { return Engine().EdgeDataDir + "/floor" + std::to_string(i); }

void RemoveFloorData() {
    std::error_code ec;
    for (int i = 0; i < 6; ++i) std::filesystem::remove_all(FloorDataDir(i), ec);
}

// Runs `one(i)` for i = 0..n-1 on n threads at once (n = 1: on this thread)
// and returns the wall time; `ok` turns False when one of them failed.
double AtOnce(int n, const std::function<bool(int)>& one, bool& ok) {
    const auto start = TClock::now();
    if (n == 1) {
        ok = one(0) && ok;
        return MsSince(start);
    }
    std::vector<char> results(static_cast<std::size_t>(n), 0);
    std::vector<std::thread> workers;
    for (int i = 0; i < n; ++i) workers.emplace_back([&, i] { results[static_cast<std::size_t>(i)] = one(i); });
    for (std::thread& w : workers) w.join();
    const double ms = MsSince(start);
    for (char r : results) ok = ok && r != 0;
    return ms;
}

struct TRoundFigures {
    TSamples recheck;
    TSamples floor;
};
std::map<int, TRoundFigures>& Figures() {
    static std::map<int, TRoundFigures> figures;
    return figures;
}

void PrintPair(const char* what, int n, const TRoundFigures& f, double goalMs) {
    std::printf("%-34s cold %6.0f ms | median of %d %6.0f ms | goal <= %.0f ms (idle 8 cores)\n", what, f.recheck.cold,
                kSteadyRuns, f.recheck.Median(), goalMs);
    std::printf("%-34s cold %6.0f ms | median of %d %6.0f ms\n",
                n == 1 ? "  floor: chromium --dump-dom, cold" : "  floor: six chromium --dump-dom", f.floor.cold,
                kSteadyRuns, f.floor.Median());
    std::printf("%-34s cold %6.2f    | median of %d %6.2f\n", "  ratio recheck / floor", f.recheck.cold / f.floor.cold,
                kSteadyRuns, f.recheck.Median() / f.floor.Median());
    std::fflush(stdout);
}

// n rechecks at once against n cold `--dump-dom` browsers at once, in turns:
// floor, recheck, floor, recheck, ... The first turn is the cold one.
void RecheckAgainstFloor(benchmark::State& state, int n, double goalMs) {
    World();
    TRoundFigures& f = Figures()[n];
    bool ok = true;
    for (auto _ : state) {
        for (int run = 0; run <= kSteadyRuns; ++run) {
            RemoveFloorData();
            f.floor.Add(AtOnce(
                            n, [](int i) { return DumpDom(i, FloorDataDir(i)); }, ok),
                        run == 0);
            f.recheck.Add(AtOnce(n, Recheck, ok), run == 0);
        }
        state.SetIterationTime(f.recheck.Median() / 1000.0);
    }
    RemoveFloorData();
    CleanupEdgeCacheDirs(true);
    if (!ok) state.SkipWithError("a recheck or the floor did not load its page");
    state.counters["cold_ms"] = f.recheck.cold;
    state.counters["median_ms"] = f.recheck.Median();
    state.counters["floor_cold_ms"] = f.floor.cold;
    state.counters["floor_median_ms"] = f.floor.Median();
    state.counters["ratio_to_floor"] = f.recheck.Median() / f.floor.Median();
    PrintPair(n == 1 ? "recheck, one page" : "recheck, six pages at once", n, f, goalMs);
}

void BM_RecheckOnePage(benchmark::State& state) { RecheckAgainstFloor(state, 1, 2500); }
BENCHMARK(BM_RecheckOnePage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecheckSixAtOnce(benchmark::State& state) { RecheckAgainstFloor(state, 6, 5000); }
BENCHMARK(BM_RecheckSixAtOnce)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- Where the time of one recheck goes -------------------------------------

// The steps of one job, in the order they happen, as the helper's form runs
// them in this process with the helper's waits: seen on the browser's pipe,
// at the form's close (result and marker written) and after the browser was
// ended as the helper program ends it.
const std::vector<std::string>& StepNames() {
    static const std::vector<std::string> names = {
        "browser answers on its pipe",
        "page target found",
        "page attached",
        "first answer of the page (renderer up), load sent",
        "main frame starts loading",
        "document response",
        "load event",
        "main frame stopped loading",
        "page HTML answered (after settling)",
        "result and marker written",
        "browser ended",
    };
    return names;
}

// Which step a message from the browser marks, if any; "" for none.
std::string StepOf(const QJsonObject& m, const std::map<std::string, double>& seen) {
    const QString method = m.value("method").toString();
    const QJsonObject result = m.value("result").toObject();
    if (m.contains("id")) {
        if (result.contains("product")) return StepNames()[0];
        if (result.contains("targetInfos")) return StepNames()[1];
        if (result.contains("sessionId") && !m.contains("sessionId")) return StepNames()[2];
        if (m.contains("sessionId") && result.contains("result") && seen.count(StepNames()[7]) != 0)
            return StepNames()[8];
        if (m.contains("sessionId")) return StepNames()[3];
        return {};
    }
    // The first page, about:blank, reports its own loading once the page's
    // events are on: only what follows the load counts.
    const bool loadSent = seen.count(StepNames()[3]) != 0;
    const bool documentSeen = seen.count(StepNames()[5]) != 0;
    if (method == "Page.frameStartedLoading" && loadSent) return StepNames()[4];
    if (method == "Network.responseReceived" && m.value("params").toObject().value("type").toString() == "Document")
        return StepNames()[5];
    if (method == "Page.loadEventFired" && documentSeen) return StepNames()[6];
    if (method == "Page.frameStoppedLoading" && documentSeen) return StepNames()[7];
    return {};
}

// One job of the helper's form in this process; the time of each step in ms
// since the browser's start.
std::map<std::string, double> RunFormOnce(int i) {
    const std::string job = Engine().TempDir + "/inprocess.ini";
    const std::string cacheDir = Engine().EdgeDataDir + "/inprocess" + std::to_string(i);
    const std::string url = World().server.Url("/page0");
    TMySimpleIni ini;
    ini.WriteString("cachedir", cacheDir);
    ini.WriteString("url", url);
    ini.SaveToFile(job);

    TEdgeRun run;
    run.jobFileName = job;
    run.jobCacheDir = cacheDir;
    run.jobUrl = url;
    std::map<std::string, double> steps;
    TWVLoader loader;
    loader.UserDataFolder = cacheDir;
    const auto start = TClock::now();
    loader.Pipe().SetObserver([&](const QJsonObject& m) {
        const std::string step = StepOf(m, steps);
        if (!step.empty() && steps.count(step) == 0) steps[step] = MsSince(start);
    });
    loader.StartWebView2();
    {
        TfrmBVEdgeMain form(run, loader);
        QEventLoop loop;
        QObject::connect(&form, &TfrmBVEdgeMain::closed, &loop, [&] {
            steps[StepNames()[9]] = MsSince(start);
            loop.quit();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        form.FormShow();
        loop.exec();
    }
    // As the helper program ends its browser after a job.
    loader.Pipe().Close(0);
    steps[StepNames()[10]] = MsSince(start);
    // A job's close leaves the reporter in its terminate mode.
    if (MyExcept) MyExcept->TerminateMode = false;
    std::error_code ec;
    std::filesystem::remove_all(cacheDir, ec);
    std::filesystem::remove(job, ec);
    std::filesystem::remove(job.substr(0, job.size() - 4) + ".done", ec);
    return steps;
}

void BM_RecheckSteps(benchmark::State& state) {
    World();
    MyToolInit();
    EnsureMyExcept();
    std::map<std::string, TSamples> steps;
    TSamples whole;
    for (auto _ : state) {
        for (int run = 0; run <= kSteadyRuns; ++run) {
            const std::map<std::string, double> seen = RunFormOnce(run);
            for (const std::string& name : StepNames()) {
                const auto it = seen.find(name);
                steps[name].Add(it == seen.end() ? -1 : it->second, run == 0);
            }
            // The same page through the runner and the helper program.
            const auto start = TClock::now();
            bool ok = Recheck(0);
            whole.Add(MsSince(start), run == 0);
            if (!ok) state.SkipWithError("the recheck failed");
        }
        state.SetIterationTime(steps[StepNames()[10]].Median() / 1000.0);
    }
    CleanupEdgeCacheDirs(true);
    std::printf("where one recheck's time goes (ms since the browser's start; the helper's form in this process):\n");
    for (const std::string& name : StepNames())
        std::printf("  %-42s cold %6.0f | median of %d %6.0f\n", name.c_str(), steps[name].cold, kSteadyRuns,
                    steps[name].Median());
    std::printf("  %-42s cold %6.0f | median of %d %6.0f\n", "whole recheck through runner and helper", whole.cold,
                kSteadyRuns, whole.Median());
    // The two cold runs are different runs: only the medians compare.
    std::printf("  %-42s              median of %d %6.0f\n", "  of it, helper program start/end and runner",
                kSteadyRuns, whole.Median() - steps[StepNames()[10]].Median());
    std::fflush(stdout);
    state.counters["browser_ended_ms"] = steps[StepNames()[10]].Median();
    state.counters["whole_ms"] = whole.Median();
}
BENCHMARK(BM_RecheckSteps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- A killed helper, and memory ----------------------------------------------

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
    // The helper's form runs in this process for the steps of one job.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As in the helper: a browser that has gone makes a write fail.
    std::signal(SIGPIPE, SIG_IGN);
    TMyExceptApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The figures again, together, for the reader of the run.
    std::printf("\n--- summary (wall, ms) ---\n");
    if (Figures().count(1) != 0) PrintPair("recheck, one page", 1, Figures()[1], 2500);
    if (Figures().count(6) != 0) PrintPair("recheck, six pages at once", 6, Figures()[6], 5000);
    return 0;
}
