// The whole road of a check: scheduler, workers, HTTP client, classification
// and the in-memory grid, against the test server. The server runs in a child
// process, so the process's CPU time is the check road's alone. Also: how
// long an abort takes with six stalled requests, on the flag alone and with
// CheckAbort.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "engine/check/check_lock.h"
#include "engine/check/check_scheduler.h"
#include "engine/check/check_thread.h"
#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "foundation/string_case.h"
#include "support/http_test_server.h"
#include "support/in_memory_grid.h"

namespace {

int g_serverPort = 0;

constexpr int kRoadUrls = 2000;

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double MainThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sleeps in the event loop until the condition holds (as the program's main
// thread does), waking at least every 10 ms.
template <typename Condition>
void WaitInEventLoop(Condition condition) {
    QTimer wake;
    wake.start(10);
    while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::string ServerUrl(const std::string& target) {
    return "http://127.0.0.1:" + std::to_string(g_serverPort) + target;
}

// The engine bound to an in-memory grid and window, with one scheduler.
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
    bvtest::InMemoryGrid grid;
    bvtest::InMemoryMainWindow window;
    TMyCheck check;
};

void BM_CheckRoad2000Urls(benchmark::State& state) {
    std::vector<std::string> urls;
    for (int i = 0; i < kRoadUrls; ++i) urls.push_back(ServerUrl("/doc/p" + std::to_string(i) + "-a.html"));
    double cpu = 0;
    double mainCpu = 0;
    double wall = 0;
    bool allOk = true;
    for (auto _ : state) {
        World world;
        world.AddRows(urls);
        const double cpuStart = ProcessCpuSeconds();
        const double mainCpuStart = MainThreadCpuSeconds();
        const auto start = Clock::now();
        world.Start();
        WaitInEventLoop([] { return !Engine().IsCheckRunning; });
        const double seconds = SecondsSince(start);
        cpu += ProcessCpuSeconds() - cpuStart;
        mainCpu += MainThreadCpuSeconds() - mainCpuStart;
        wall += seconds;
        state.SetIterationTime(seconds);
        for (int i = 0; i < kRoadUrls; ++i) {
            const TBookmark* b = BookmarkOfRow(world.grid.GetItem(i));
            if (b->StatusText != "OK" && allOk)
                std::fprintf(stderr, "%s: \"%s\" \"%s\"\n", b->Url().c_str(), b->StatusCode.c_str(),
                             b->StatusText.c_str());
            allOk = allOk && b->StatusText == "OK";
        }
    }
    const double urlsDone = static_cast<double>(state.iterations()) * kRoadUrls;
    state.counters["cpu_ms_per_url"] = cpu * 1000.0 / urlsDone;
    state.counters["main_cpu_ms_per_url"] = mainCpu * 1000.0 / urlsDone;
    state.counters["wall_ms_per_url"] = wall * 1000.0 / urlsDone;
    if (!allOk) state.SkipWithError("a row did not end as OK");
}
BENCHMARK(BM_CheckRoad2000Urls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same road with the HTTP client left out: every row is answered at once
// by a stand-in of the browser recheck, so this is the cost of the scheduler,
// the worker threads, the hand-back and the classification alone.
void BM_CheckRoadWithoutHttp(benchmark::State& state) {
    std::vector<std::string> urls;
    for (int i = 0; i < kRoadUrls; ++i) urls.push_back(ServerUrl("/doc/p" + std::to_string(i) + "-a.html"));
    const std::string page =
        "<html><head><title>A page</title></head><body><p>Some ordinary text.</p></body></html>";
    const TEdgeHelperRunner previous = SetEdgeHelperRunner(
        [&page](const std::string& url, std::int32_t& status, std::string& finalUrl, std::string&,
                std::string& body) {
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
        for (int i = 0; i < kRoadUrls; ++i) BookmarkOfRow(world.grid.GetItem(i))->ViaBrowser = true;
        const double cpuStart = ProcessCpuSeconds();
        const auto start = Clock::now();
        WaitInEventLoop([] { return !Engine().IsCheckRunning; });
        const double seconds = SecondsSince(start);
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    SetEdgeHelperRunner(previous);
    const double urlsDone = static_cast<double>(state.iterations()) * kRoadUrls;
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

// The child: serves pages and stalls until the parent goes away.
[[noreturn]] void ServeUntilParentEnds(int portPipe, int lifePipe) {
    {
        bvtest::THttpTestServer server;
        server.AnswerOthersWith([](const bvtest::THttpRequestRecord& request) {
            if (request.target.rfind("/stall", 0) == 0) return bvtest::THttpScript().Stall();
            return bvtest::THttpScript::Response(
                200, {"Content-Type: text/html; charset=utf-8"},
                "<html><head><title>A page</title></head><body><p>Some ordinary text of a page, "
                "long enough to be read as one.</p></body></html>");
        });
        const int port = server.Port();
        if (::write(portPipe, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) ::_exit(1);
        ::close(portPipe);
        char c = 0;
        while (::read(lifePipe, &c, 1) > 0) {
        }
        server.Stop();
    }
    ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    // The server process first, before this process starts any thread.
    int portPipe[2];
    int lifePipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(lifePipe) != 0) return 1;
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
        ::close(portPipe[0]);
        ::close(lifePipe[1]);
        ServeUntilParentEnds(portPipe[1], lifePipe[0]);
    }
    ::close(portPipe[1]);
    ::close(lifePipe[0]);
    if (::read(portPipe[0], &g_serverPort, sizeof g_serverPort) != static_cast<ssize_t>(sizeof g_serverPort))
        return 1;
    ::close(portPipe[0]);

    {
        QCoreApplication app(argc, argv);
        bvtest::InitHttpTestProcess();
        BuildLowerCaseTable();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    ::close(lifePipe[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return 0;
}
