// The whole road of a check: scheduler, workers, HTTP client, classification
// and the real result grid, against the test server, over 1000 URLs of real
// documentation pages and other files (bench/corpus.h). The server runs in a
// child process, so the process's CPU time is the check road's alone. Also:
// the page analysis alone over the same bodies, the road without HTTP, and
// how long an abort takes with six stalled requests, on the flag alone and
// with CheckAbort, and how soon six rows whose connections are refused have
// their results.
//
// BV_CHECK_ROAD_ROWS=<file> (or "-" for standard output) writes every row's
// target, status code and status text of the 1000-URL road once.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "bench_support.h"
#include "engine/check/check_lock.h"
#include "engine/check/check_scheduler.h"
#include "engine/check/check_thread.h"
#include "engine/check/recheck_runner.h"
#include "engine/check/result_classification.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "foundation/string_case.h"
#include "server_process.h"
#include "support/http_test_server.h"
#include "support/main_window_grid.h"
#include "support/main_window_recorder.h"

#include "check_road_files.h"

namespace {

int g_serverPort = 0;

constexpr int kNoHttpUrls = 2000;
constexpr int kRuns = 5;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Sleeps in the event loop until the condition holds (as the program's main
// thread does), waking at least every 10 ms.
template <typename Condition>
void WaitInEventLoop(Condition condition) {
    QTimer wake;
    wake.start(10);
    while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::string ServerUrl(const std::string& target) { return "http://127.0.0.1:" + std::to_string(g_serverPort) + target; }

// The engine bound to the result grid and a window stand-in, with one scheduler.
class World {
public:
    World() {
        Engine().Ui.Grid = &grid;
        Engine().Ui.MainWindow = &window;
        CreateBookmarkList();
        check.MyInit();
    }
    ~World() {
        if (Engine().IsCheckRunning) check.CheckAbort();
        WaitInEventLoop([this] { return check.findChildren<TCheckThread*>().isEmpty(); });
        check.MyFree();
        Engine().Ui = TEngineUi();
    }
    void AddRows(const std::vector<std::string>& urls) {
        for (const std::string& url : urls) AddBookmark("", url, url, "", "", "");
    }
    void Start() {
        grid.SetAllowSort(false);
        Engine().CheckTotal = MarkRowsForCheck(true);
        check.CheckAllBookmarks();
    }

    bvtest::EngineTestEnv env;
    bvtest::MainWindowGrid grid;
    bvtest::InMemoryMainWindow window;
    TMyCheck check;
};

// Where BV_CHECK_ROAD_ROWS names a file ("-" for standard output), the road
// over all files writes every row's target, status code and status text
// there once, so that the results of two builds can be compared with diff.
void WriteRows(const World& world, const std::vector<const TRoadFile*>& files) {
    const char* where = std::getenv("BV_CHECK_ROAD_ROWS");
    if (where == nullptr || *where == '\0') return;
    const bool toStdout = std::string_view(where) == "-";
    std::FILE* out = toStdout ? stdout : std::fopen(where, "w");
    if (out == nullptr) return;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TBookmark* b = BookmarkOfRow(world.grid.GetItem(static_cast<int>(i)));
        std::fprintf(out, "%s\t%s\t%s\n", files[i]->Target.c_str(), b->StatusCode.c_str(), b->StatusText.c_str());
    }
    if (toStdout)
        std::fflush(out);
    else
        std::fclose(out);
}

// The whole road over the files: five runs, the medians of CPU time (all
// threads and the main thread alone) and wall time.
void RunRoad(benchmark::State& state, const std::vector<const TRoadFile*>& files, bool writeRows) {
    std::vector<std::string> urls;
    for (const TRoadFile* f : files) urls.push_back(ServerUrl(f->Target));
    const std::size_t html =
        static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const TRoadFile* f) { return f->Html; }));
    std::vector<double> cpu;
    std::vector<double> mainCpu;
    std::vector<double> wall;
    bool allDone = true;
    for (auto _ : state) {
        World world;
        world.AddRows(urls);
        const double cpuStart = ProcessCpuSeconds();
        const double mainCpuStart = ThreadCpuSeconds();
        const auto start = Clock::now();
        world.Start();
        WaitInEventLoop([] { return !Engine().IsCheckRunning; });
        const double seconds = SecondsSince(start);
        cpu.push_back(ProcessCpuSeconds() - cpuStart);
        mainCpu.push_back(ThreadCpuSeconds() - mainCpuStart);
        wall.push_back(seconds);
        state.SetIterationTime(seconds);
        // Every row answered 200: none may end with an error code or without a result.
        for (std::size_t i = 0; i < files.size(); ++i) {
            const TBookmark* b = BookmarkOfRow(world.grid.GetItem(static_cast<int>(i)));
            const bool done = b->StatusCode.empty() && !b->StatusText.empty();
            if (!done && allDone)
                std::fprintf(stderr, "%s: \"%s\" \"%s\"\n", files[i]->Target.c_str(), b->StatusCode.c_str(),
                             b->StatusText.c_str());
            allDone = allDone && done;
        }
        if (writeRows && cpu.size() == 1) WriteRows(world, files);
    }
    const double n = static_cast<double>(files.size());
    state.counters["urls"] = n;
    state.counters["html_pages"] = static_cast<double>(html);
    state.counters["cpu_ms_per_url"] = Median(cpu) * 1000.0 / n;
    state.counters["main_cpu_ms_per_url"] = Median(mainCpu) * 1000.0 / n;
    state.counters["wall_ms_all"] = Median(wall) * 1000.0;
    if (!allDone) state.SkipWithError("a row ended with an error or without a result");
}

// 1000 URLs: the corpus's HTML pages and other files, six workers.
void BM_CheckRoadCorpus1000Urls(benchmark::State& state) {
    std::vector<const TRoadFile*> files;
    for (const TRoadFile& f : RoadFiles()) files.push_back(&f);
    RunRoad(state, files, true);
}
BENCHMARK(BM_CheckRoadCorpus1000Urls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The HTML pages of the road alone: main-thread CPU per HTML page is
// main_cpu_ms_per_url here.
void BM_CheckRoadHtmlPages(benchmark::State& state) {
    std::vector<const TRoadFile*> files;
    for (const TRoadFile& f : RoadFiles())
        if (f.Html) files.push_back(&f);
    RunRoad(state, files, false);
}
BENCHMARK(BM_CheckRoadHtmlPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The page analysis alone, on the main thread, over the road's bodies: what
// each 2xx answer costs HandleResult besides writing its result.
void RunPageAnalysis(benchmark::State& state, bool html) {
    bvtest::EngineTestEnv env;
    std::vector<const TRoadFile*> files;
    std::size_t bytes = 0;
    for (const TRoadFile& f : RoadFiles())
        if (f.Html == html) {
            files.push_back(&f);
            bytes += f.Body.size();
        }
    std::vector<double> perBody;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        for (const TRoadFile* f : files) {
            const std::string url = ServerUrl(f->Target);
            std::string text;
            AnalyzePageContent(f->Body, url, url, text);
            benchmark::DoNotOptimize(text);
        }
        const double seconds = ThreadCpuSeconds() - start;
        perBody.push_back(seconds / static_cast<double>(files.size()));
        state.SetIterationTime(seconds);
    }
    state.counters["bodies"] = static_cast<double>(files.size());
    state.counters["kb_per_body"] = static_cast<double>(bytes) / 1024.0 / static_cast<double>(files.size());
    state.counters["us_per_body"] = Median(perBody) * 1e6;
}
void BM_PageAnalysisHtmlPages(benchmark::State& state) { RunPageAnalysis(state, true); }
BENCHMARK(BM_PageAnalysisHtmlPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);
void BM_PageAnalysisOtherFiles(benchmark::State& state) { RunPageAnalysis(state, false); }
BENCHMARK(BM_PageAnalysisOtherFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The same road with the HTTP client left out: every row is answered at once
// by a stand-in of the browser recheck, so this is the cost of the scheduler,
// the worker threads, the hand-back and the classification alone.
void BM_CheckRoadWithoutHttp(benchmark::State& state) {
    std::vector<std::string> urls;
    for (int i = 0; i < kNoHttpUrls; ++i) urls.push_back(ServerUrl("/doc/p" + std::to_string(i) + "-a.html"));
    const std::string page = "<html><head><title>A page</title></head><body><p>Some ordinary text.</p></body></html>";
    const TEdgeHelperRunner previous =
        SetEdgeHelperRunner([&page](const std::string& url, std::int32_t& status, std::string& finalUrl, std::string&,
                                    std::string& body, const TEdgeAbortPredicate&) {
            status = 200;
            finalUrl = url;
            body = page;
        });
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        World world;
        world.AddRows(urls);
        world.Start();
        // Every row straight to the browser path.
        for (int i = 0; i < kNoHttpUrls; ++i) BookmarkOfRow(world.grid.GetItem(i))->ViaBrowser = true;
        const double cpuStart = ProcessCpuSeconds();
        const auto start = Clock::now();
        WaitInEventLoop([] { return !Engine().IsCheckRunning; });
        const double seconds = SecondsSince(start);
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    SetEdgeHelperRunner(previous);
    const double urlsDone = static_cast<double>(state.iterations()) * kNoHttpUrls;
    state.counters["cpu_ms_per_url"] = cpu * 1000.0 / urlsDone;
    state.counters["wall_ms_per_url"] = wall * 1000.0 / urlsDone;
}
BENCHMARK(BM_CheckRoadWithoutHttp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Six rows whose requests stall at the server; aborted once all six wait.
void RunAbort(benchmark::State& state, bool withCheckAbort) {
    double total = 0;
    for (auto _ : state) {
        World world;
        std::vector<std::string> urls;
        for (int i = 0; i < kMaxRunningChecks; ++i) urls.push_back(ServerUrl("/stall" + std::to_string(i)));
        world.AddRows(urls);
        world.Start();
        WaitInEventLoop([&world] {
            if (world.check.RunningThreads.size() < static_cast<std::size_t>(kMaxRunningChecks)) return false;
            for (TCheckThread* t : world.check.RunningThreads)
                if (!t->HasWinInet()) return false;
            return true;
        });
        // Let the requests reach the server and block there.
        const auto settle = Clock::now();
        WaitInEventLoop([&] { return SecondsSince(settle) > 0.2; });

        const auto start = Clock::now();
        if (withCheckAbort) {
            world.check.CheckAbort();
        } else {
            SetCheckAbort(true);
            WaitInEventLoop([] { return !Engine().IsCheckRunning; });
        }
        const double seconds = SecondsSince(start);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["abort_ms"] = total * 1000.0 / static_cast<double>(state.iterations());
}

void BM_AbortFlagAloneSixStalled(benchmark::State& state) { RunAbort(state, false); }
BENCHMARK(BM_AbortFlagAloneSixStalled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CheckAbortSixStalled(benchmark::State& state) { RunAbort(state, true); }
BENCHMARK(BM_CheckAbortSixStalled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Six rows whose connections are refused (closed ports on 127.0.0.1), with
// the browser recheck answered at once by a stand-in that brings nothing, so
// each row keeps its first result. The time runs from the check's start to
// the moment the last of the six rechecks begins: by then every row has its
// HTTP result, as the step that writes a row's result queues its recheck.
// check_ms runs to the end of the whole check.
void BM_CheckSixRefusedRows(benchmark::State& state) {
    std::vector<std::unique_ptr<bvtest::TRefusedPort>> ports;
    std::vector<std::string> urls;
    for (int i = 0; i < kMaxRunningChecks; ++i) {
        ports.push_back(std::make_unique<bvtest::TRefusedPort>());
        urls.push_back("http://127.0.0.1:" + std::to_string(ports.back()->Port()) + "/row" + std::to_string(i));
    }
    std::atomic<int> rechecks{0};
    std::atomic<Clock::rep> lastResult{0};
    const TEdgeHelperRunner previous = SetEdgeHelperRunner([&](const std::string&, std::int32_t& status, std::string&,
                                                               std::string&, std::string&, const TEdgeAbortPredicate&) {
        status = 0;
        if (rechecks.fetch_add(1) + 1 == kMaxRunningChecks) lastResult = Clock::now().time_since_epoch().count();
    });
    std::vector<double> http;
    std::vector<double> check;
    bool allRefused = true;
    for (auto _ : state) {
        World world;
        world.AddRows(urls);
        rechecks = 0;
        const auto start = Clock::now();
        world.Start();
        WaitInEventLoop([] { return !Engine().IsCheckRunning; });
        check.push_back(SecondsSince(start));
        const Clock::time_point last{Clock::duration(lastResult.load())};
        const double seconds = std::chrono::duration<double>(last - start).count();
        http.push_back(seconds);
        state.SetIterationTime(seconds);
        for (int i = 0; i < kMaxRunningChecks; ++i) {
            const TBookmark* b = BookmarkOfRow(world.grid.GetItem(i));
            allRefused = allRefused && b->StatusCode == "0" && b->StatusText == "error";
        }
        allRefused = allRefused && rechecks == kMaxRunningChecks;
    }
    SetEdgeHelperRunner(previous);
    state.counters["http_ms"] = Median(http) * 1000.0;
    state.counters["check_ms"] = Median(check) * 1000.0;
    if (!allRefused) state.SkipWithError("a row did not end as a refused connection");
}
BENCHMARK(BM_CheckSixRefusedRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The files are read before the fork, so both processes have them.
    RoadFiles();
    // The server process serves the road's files, and stalls where asked.
    return RunBenchmarksWithServerProcess(argc, argv, &g_serverPort, [](bvtest::THttpTestServer& server) {
        for (const TRoadFile& f : RoadFiles())
            server.Answer(f.Target, bvtest::THttpScript::Response(200, {"Content-Type: " + f.ContentType}, f.Body));
        server.AnswerOthersWith([](const bvtest::THttpRequestRecord& request) {
            if (request.target.rfind("/stall", 0) == 0) return bvtest::THttpScript().Stall();
            return bvtest::THttpScript::Response(
                200, {"Content-Type: text/html; charset=utf-8"},
                "<html><head><title>A page</title></head><body><p>Some ordinary text of a page, "
                "long enough to be read as one.</p></body></html>");
        });
    });
}
