// A large browser list in the real main window, as a user meets it: the
// window shown on an X server, the Google Chrome source chosen with a
// "Bookmarks" of 100000 bookmarks and a "Chrome.dat" holding a result for
// each (every row checked), then the window closed and the process ended.
// Each run is a process of its own, since the first load of a process is the
// one a user waits for. Per run, CPU of the whole process (all threads):
// - load: from choosing the source to the filled grid's paint;
// - close: from the window's close to the end of the process, with its exit
//   (the parent takes the child's whole CPU from wait4);
// once without and once with a program started from the window before the
// close (the report's opener's start of a detached program). The CRC-32 of
// the last-status file the close writes is printed, to compare builds.
//
// Run it with an X server, for example:
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/release/bench/main_window_large_list_bench

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTimer>

#include "app/main_window.h"
#include "bench_support.h"
#include "diagnostics/exception_reporter.h"
#include "diagnostics/exception_reporter_core.h"
#include "diagnostics/thread_tracer.h"
#include "engine/engine_state.h"
#include "engine/sources/source_names.h"
#include "foundation/colors.h"
#include "foundation/processes.h"
#include "foundation/string_case.h"
#include "large_profile.h"
#include "platform/answer_hook.h"
#include "platform/command_line.h"
#include "support/test_support.h"
#include "views/next_grid.h"

namespace {

const char* const kChildFlag = "--large-list-window=";
constexpr int kRows = 100000;
constexpr int kRuns = 5;
constexpr double kLoadGoalSeconds = 1.0;
constexpr double kCloseGoalSeconds = 0.3;

using Clock = BenchClock;

// The page faults of the whole process so far: the first touch of each new
// page of memory is one.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// --- the window process -----------------------------------------------------

// The program's start as main() makes it, in the home the parent prepared;
// loads, optionally starts a program, closes, and writes its figures to
// `figuresFile` as it goes ("load <cpu> <wall> <rows>", "close_from <cpu>").
int RunWindowProcess(int argc, char** argv, bool startProgram, const std::string& figuresFile) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    std::signal(SIGPIPE, SIG_IGN);
    char* programOnly[] = {argv[0], nullptr};
    SetProcessCommandLine(1, programOnly);
    SetAnswerHook([](const TMessageRequest& r) {
        std::fprintf(stderr, "message box: %s\n", r.text.c_str());
        return IDOK;
    });
    MyTraceInit();
    TMyExceptApplication app(argc, argv);
    EnsureMyExcept();
    BuildLowerCaseTable();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ApplyLightPalette();
    Engine().ProgramFile = std::string(std::getenv("HOME")) + "/program/brokvine";

    std::ofstream figures(figuresFile);
    auto* window = new TfrmMain();
    window->show();
    window->activateWindow();
    if (!WaitInEventLoop([&] { return window->FirstLoadDone(); }, 60)) {
        std::fprintf(stderr, "the window was never activated\n");
        return 1;
    }

    const long faultsStart = MinorFaults();
    const double cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    window->SelectSource(std::string(kSourceChrome));
    TNextGrid* grid = window->ngBookmarks;
    WaitInEventLoop([&] { return grid->GetCount() >= kRows; }, 120);
    window->repaint();
    const double loadCpu = ProcessCpuSeconds() - cpuStart;
    const double loadWall = SecondsSince(start);
    const long loadFaults = MinorFaults() - faultsStart;
    int checked = 0;
    const int statusColumn = window->Columns().colStatusText;
    for (int i = 0; i < grid->GetCount(); ++i)
        if (!grid->GetItem(i)->GetCellText(statusColumn).empty()) ++checked;
    figures << "load " << loadCpu << " " << loadWall << " " << grid->GetCount() << " " << checked << " " << loadFaults
            << "\n";

    if (startProgram) {
        RunProgram("/bin/true", "");
        // Its waiter thread reaps it; the close comes a moment later, as a
        // user's would.
        const auto shown = Clock::now();
        WaitInEventLoop([&] { return SecondsSince(shown) > 0.2; }, 1);
    }

    figures << "close_from " << ProcessCpuSeconds() << std::endl;
    // As the program ends: the close, then the window goes after the loop.
    window->close();
    window->SetEndsWithProcess();
    delete window;
    return 0;
}

// --- the measuring process --------------------------------------------------

struct TRunFigures {
    bool ok = false;
    double loadCpu = 0;
    double loadWall = 0;
    double closeCpu = 0;
    int rows = 0;
    int checked = 0;
    long loadFaults = 0;
    unsigned long lastStatusCrc = 0;
};

unsigned long FileCrc(const std::string& file) {
    const std::string bytes = bvtest::ReadFileBytes(file);
    return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

TRunFigures RunOnce(const char* self, bool startProgram) {
    TRunFigures run;
    bvtest::TempDir home;
    const std::string config = home.File("config");
    const std::string profile = config + "/google-chrome/Default";
    const std::string data = config + "/tollav/QV-Brokvine/data";
    QDir().mkpath(QString::fromStdString(profile));
    QDir().mkpath(QString::fromStdString(data));
    QDir().mkpath(QString::fromStdString(home.File("program")));
    bvtest::WriteFileBytes(profile + "/Bookmarks", LargeProfile());
    bvtest::WriteFileBytes(data + "/Chrome.dat", LargeProfileStatusText());
    const std::string figuresFile = home.File("figures");

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_CONFIG_HOME=") &&
            !entry.starts_with("QT_QPA_PLATFORM="))
            env.emplace_back(entry);
    }
    // The window on the X server when there is one (the benches' own
    // application is offscreen).
    env.push_back(std::getenv("DISPLAY") != nullptr ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen");
    env.push_back("HOME=" + home.Path());
    env.push_back("XDG_CONFIG_HOME=" + config);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string flag = std::string(kChildFlag) + (startProgram ? "program" : "plain");
    char* argv[] = {const_cast<char*>(self), flag.data(), const_cast<char*>(figuresFile.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) != 0) return run;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    const double childCpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;

    std::ifstream in(figuresFile);
    std::string word;
    double closeFrom = -1;
    while (in >> word) {
        if (word == "load") in >> run.loadCpu >> run.loadWall >> run.rows >> run.checked >> run.loadFaults;
        if (word == "close_from") in >> closeFrom;
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && closeFrom >= 0;
    run.closeCpu = childCpu - closeFrom;
    run.lastStatusCrc = FileCrc(data + "/Chrome.dat");
    return run;
}

void BM_FirstLoadAndCloseInTheWindow(benchmark::State& state, bool startProgram) {
    std::vector<double> load;
    std::vector<double> close;
    TRunFigures last;
    for (auto _ : state) {
        last = RunOnce(QCoreApplication::applicationFilePath().toUtf8().constData(), startProgram);
        if (!last.ok) {
            state.SkipWithError("the window process failed");
            return;
        }
        load.push_back(last.loadCpu);
        close.push_back(last.closeCpu);
        state.SetIterationTime(last.loadCpu + last.closeCpu);
        std::printf(
            "  run: load cpu %.3f s (wall %.3f, %ld page faults), close cpu %.3f s, %d rows, %d with a "
            "result, Chrome.dat crc %08lx\n",
            last.loadCpu, last.loadWall, last.loadFaults, last.closeCpu, last.rows, last.checked, last.lastStatusCrc);
        std::fflush(stdout);
    }
    state.counters["load_cpu_median_s"] = Median(load);
    state.counters["load_cpu_max_s"] = *std::max_element(load.begin(), load.end());
    state.counters["close_cpu_median_s"] = Median(close);
    state.counters["close_cpu_max_s"] = *std::max_element(close.begin(), close.end());
    state.counters["rows"] = last.rows;
    state.counters["checked_rows"] = last.checked;
    state.counters["load_goal_s"] = kLoadGoalSeconds;
    state.counters["close_goal_s"] = kCloseGoalSeconds;
}
BENCHMARK_CAPTURE(BM_FirstLoadAndCloseInTheWindow, no_program_started, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_FirstLoadAndCloseInTheWindow, program_started, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]).starts_with(kChildFlag))
        return RunWindowProcess(argc, argv, std::string_view(argv[1]).ends_with("program"), argv[2]);
    return RunOffscreenBenchmarks(argc, argv);
}
