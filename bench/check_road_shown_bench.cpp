// The check road of check_road_bench in the real main window, as a user
// runs it: 10000 URLs (the road's 1000 files, each under ten path prefixes)
// loaded as a text-file source and checked with the window's Check command,
// once in a window shown on an X server and once offscreen. A process has one
// window system, so each side is a child process of its own, and the test
// server runs in a third: the CPU times are the window process's alone.
//
// Measured per run: wall time from the command to the check's end, CPU time
// of the window's process (all threads) and of its main thread, and how often
// the grid and the status bar's text panel were painted. The runs take turns
// (shown, offscreen, shown, ...). The first run of each process is cold
// (first paints, font caches, connections) and printed apart; the medians of
// the five steady runs give the ratio shown / offscreen.
//
// Run it with an X server, for example:
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/release/bench/check_road_shown_bench
// BV_CHECK_ROAD_ROWS=<file> writes every row of the first shown run, in
// display order (URL target, code, status text, image, colour and weight), to
// <file>, and those of the first offscreen run to <file>.offscreen, so that
// two builds can be compared with diff. BV_CHECK_ROAD_COPIES=<n> checks n
// copies of the road instead of 10.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QProcess>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeView>

#include "bench_support.h"
#include "app/main_window.h"
#include "diagnostics/exception_reporter.h"
#include "diagnostics/exception_reporter_core.h"
#include "diagnostics/thread_tracer.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "foundation/colors.h"
#include "foundation/string_case.h"
#include "platform/answer_hook.h"
#include "platform/command_line.h"
#include "server_process.h"
#include "support/http_test_server.h"
#include "support/paint_count.h"
#include "views/next_grid.h"

#include "check_road_files.h"
#include "corpus.h"

namespace {

int g_serverPort = 0;

constexpr int kSteadyRuns = 5;
constexpr int kDefaultCopies = 10;
constexpr double kGoalRatio = 1.3;

const char* const kChildFlag = "--check-road-window=";

int Copies() {
    const char* text = std::getenv("BV_CHECK_ROAD_COPIES");
    const int copies = text != nullptr ? std::atoi(text) : 0;
    return copies > 0 ? copies : kDefaultCopies;
}

// Copy k of a road file lives under "/v<k>" (copy 0 at the file's own target).
std::string CopyTarget(int copy, const std::string& target) {
    return copy == 0 ? target : "/v" + std::to_string(copy) + target;
}

using Clock = BenchClock;

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// --- the window process -----------------------------------------------------

// Every row in display order: the URL's target (the server's port differs
// from run to run), code and status text as the cells hold them, the image,
// and the colour and weight the row is drawn with when it is not selected.
void WriteRows(const TfrmMain& window, const std::string& origin, const std::string& file) {
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr) return;
    const TGridColumns c = window.Columns();
    TNextGrid* grid = window.ngBookmarks;
    for (TNextGridItem* row = grid->GetFirst(); row != nullptr; row = grid->GetNext(row)) {
        const TNextGridTextStyle style = grid->TreePaintText(row, c.colStatus, false, false);
        std::string target = row->GetCellText(c.colUrl);
        if (target.rfind(origin, 0) == 0) target.erase(0, origin.size());
        std::fprintf(out, "%s\t%s\t%s\timage %d\tcolour %08X%s\n", target.c_str(),
                     row->GetCellText(c.colStatus).c_str(), row->GetCellText(c.colStatusText).c_str(),
                     row->GetCellImageIndex(c.colImage), static_cast<unsigned>(style.Color), style.Bold ? " bold" : "");
    }
    std::fclose(out);
}

// One check of all rows: loads the text file as the user would (the source
// menu, the file dialog answered with the file), lets the window settle, then
// runs Check and waits for its end. Prints the figures as one RESULT line.
void RunCheck(TfrmMain& window, const std::string& origin, const std::string& rowsFile, int expectedRows,
              bvtest::PaintCount& gridPaints, bvtest::PaintCount& statusPaints) {
    window.SelectSource(std::string(kSourceTextFile));
    const auto settle = Clock::now();
    WaitInEventLoop([&] { return SecondsSince(settle) > 0.3; }, 1);
    gridPaints.Count = 0;
    statusPaints.Count = 0;

    const double cpuStart = ProcessCpuSeconds();
    const double mainStart = ThreadCpuSeconds();
    const auto start = Clock::now();
    window.ExecuteCheckAll();
    const bool ended = WaitInEventLoop([] { return !Engine().IsCheckRunning; }, 900);
    const double wall = SecondsSince(start);
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double mainCpu = ThreadCpuSeconds() - mainStart;

    TNextGrid* grid = window.ngBookmarks;
    const int statusColumn = window.Columns().colStatusText;
    int answered = 0;
    for (int i = 0; i < grid->GetCount(); ++i)
        if (!grid->GetItem(i)->GetCellText(statusColumn).empty()) ++answered;
    if (!rowsFile.empty()) WriteRows(window, origin, rowsFile);
    std::printf("RESULT %d %d %d %.6f %.6f %.6f %d %d\n", ended ? 1 : 0, grid->GetCount(), answered, wall, cpu, mainCpu,
                gridPaints.Count, statusPaints.Count);
    std::fflush(stdout);
    if (grid->GetCount() != expectedRows)
        std::fprintf(stderr, "the text file gave %d rows, not %d\n", grid->GetCount(), expectedRows);
}

// The window process: the program's start as main() makes it (light Fusion
// look, no high-DPI scaling, the exception-reporting application), in a
// private home; then runs checks on "run <rows file or ->" lines of standard
// input until "quit" or its end.
int RunWindowProcess(int argc, char** argv, const std::string& platform, int port) {
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    std::signal(SIGPIPE, SIG_IGN);
    bvtest::InitHttpTestProcess();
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

    bvtest::EngineTestEnv env;
    QDir().mkpath(QString::fromStdString(env.AppDataFolder()));
    const std::string urlFile = env.Dir().File("urls.txt");
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    int rows = 0;
    {
        std::ofstream out(urlFile);
        for (int copy = 0; copy < Copies(); ++copy)
            for (const TRoadFile& f : RoadFiles()) {
                out << origin << CopyTarget(copy, f.Target) << "\n";
                ++rows;
            }
    }

    auto window = std::make_unique<TfrmMain>();
    window->show();
    window->activateWindow();
    if (!WaitInEventLoop([&] { return window->FirstLoadDone(); }, 30)) {
        std::fprintf(stderr, "the %s window was never activated\n", platform.c_str());
        return 1;
    }
    Engine().Ui.OpenFileDialogHook = [urlFile](std::string_view, std::string_view) { return urlFile; };
    bvtest::PaintCount gridPaints(window->ngBookmarks->Tree()->viewport());
    bvtest::PaintCount statusPaints(window->StatusPanel1);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("run ", 0) != 0) break;
        const std::string rowsFile = line.substr(4) == "-" ? std::string() : line.substr(4);
        RunCheck(*window, origin, rowsFile, rows, gridPaints, statusPaints);
    }
    window.reset();
    return 0;
}

// --- the measuring process --------------------------------------------------

struct TRunFigures {
    bool Ended = false;
    int Rows = 0;
    int Answered = 0;
    double Wall = 0;
    double Cpu = 0;
    double MainCpu = 0;
    int GridPaints = 0;
    int StatusPaints = 0;
};

// A window process on one window system, run by lines on its standard input.
class TWindowProcess {
public:
    TWindowProcess(const std::string& platform, const std::string& label) : Label(label) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", QString::fromStdString(platform));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QString::fromStdString(kChildFlag + platform), QString::number(g_serverPort)});
        started_ = process_.waitForStarted(-1);
    }
    ~TWindowProcess() {
        if (!started_) return;
        process_.write("quit\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000)) process_.kill();
        process_.waitForFinished(-1);
    }
    TWindowProcess(const TWindowProcess&) = delete;
    TWindowProcess& operator=(const TWindowProcess&) = delete;

    // One check; False when the process ended or answered nothing useful.
    bool Run(const std::string& rowsFile, TRunFigures& figures) {
        if (!started_) return false;
        process_.write(QByteArray::fromStdString("run " + (rowsFile.empty() ? "-" : rowsFile) + "\n"));
        process_.waitForBytesWritten(-1);
        for (;;) {
            while (!process_.canReadLine()) {
                if (process_.state() == QProcess::NotRunning) return false;
                process_.waitForReadyRead(1000);
            }
            const std::string line = process_.readLine().trimmed().toStdString();
            if (line.rfind("RESULT ", 0) != 0) continue;
            std::istringstream in(line.substr(7));
            int ended = 0;
            in >> ended >> figures.Rows >> figures.Answered >> figures.Wall >> figures.Cpu >> figures.MainCpu >>
                figures.GridPaints >> figures.StatusPaints;
            figures.Ended = ended == 1;
            return !in.fail();
        }
    }

    const std::string Label;

private:
    QProcess process_;
    bool started_ = false;
};

void PrintHeader() {
    std::printf("%-34s %8s %8s %12s %12s %14s %10s\n", "", "wall s", "cpu s", "main cpu s", "grid paints",
                "status paints", "answered");
}

void PrintRun(const std::string& what, const TRunFigures& f) {
    std::printf("%-34s %8.3f %8.3f %12.3f %12d %14d %5d/%d%s\n", what.c_str(), f.Wall, f.Cpu, f.MainCpu, f.GridPaints,
                f.StatusPaints, f.Answered, f.Rows, f.Ended ? "" : "  (did not end)");
    std::fflush(stdout);
}

struct TMedians {
    double Wall = 0;
    double Cpu = 0;
    double MainCpu = 0;
    double GridPaints = 0;
    double StatusPaints = 0;
};

TMedians MediansOf(const std::vector<TRunFigures>& runs) {
    std::vector<double> wall, cpu, mainCpu, grid, status;
    for (const TRunFigures& f : runs) {
        wall.push_back(f.Wall);
        cpu.push_back(f.Cpu);
        mainCpu.push_back(f.MainCpu);
        grid.push_back(f.GridPaints);
        status.push_back(f.StatusPaints);
    }
    return {Median(wall), Median(cpu), Median(mainCpu), Median(grid), Median(status)};
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// Shown on the X server against offscreen, runs taking turns.
void BM_CheckRoadShownAgainstOffscreen(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no X server (DISPLAY is empty): run under xvfb-run -a -s '-screen 0 1280x1024x24'");
        return;
    }
    const std::string rowsFile = std::getenv("BV_CHECK_ROAD_ROWS") != nullptr ? std::getenv("BV_CHECK_ROAD_ROWS") : "";
    const int urls = Copies() * static_cast<int>(RoadFiles().size());
    for (auto _ : state) {
        std::printf(
            "\nCheck road in the real main window: %d URLs (%zu road files x %d path prefixes) from %s,\n"
            "6 workers, test server in a child process. Load average before: %s\n",
            urls, RoadFiles().size(), Copies(), BenchCorpus().Source.c_str(), LoadAverage().c_str());
        TWindowProcess shown("xcb", "shown (xcb, X server " + std::string(display) + ")");
        TWindowProcess offscreen("offscreen", "offscreen");
        TWindowProcess* sides[] = {&shown, &offscreen};
        PrintHeader();
        bool ok = true;
        std::vector<TRunFigures> cold(2);
        std::vector<std::vector<TRunFigures>> steady(2);
        for (int side = 0; side < 2; ++side) {
            const std::string rows = rowsFile.empty() ? "" : (side == 0 ? rowsFile : rowsFile + ".offscreen");
            ok = sides[side]->Run(rows, cold[static_cast<std::size_t>(side)]) && ok;
            PrintRun("cold   " + sides[side]->Label, cold[static_cast<std::size_t>(side)]);
        }
        for (int run = 1; run <= kSteadyRuns && ok; ++run) {
            for (int side = 0; side < 2; ++side) {
                TRunFigures f;
                ok = sides[side]->Run("", f) && ok;
                steady[static_cast<std::size_t>(side)].push_back(f);
                PrintRun("run " + std::to_string(run) + "  " + sides[side]->Label, f);
            }
        }
        if (!ok) {
            state.SkipWithError("a window process ended early or answered nothing");
            return;
        }
        bool allAnswered = true;
        for (int side = 0; side < 2; ++side) {
            const auto& all = steady[static_cast<std::size_t>(side)];
            allAnswered = allAnswered && cold[static_cast<std::size_t>(side)].Answered == urls &&
                          std::all_of(all.begin(), all.end(), [urls](const TRunFigures& f) {
                              return f.Ended && f.Answered == urls && f.Rows == urls;
                          });
        }
        const TMedians s = MediansOf(steady[0]);
        const TMedians o = MediansOf(steady[1]);
        std::printf("median of %d steady runs\n", kSteadyRuns);
        std::printf("%-34s %8.3f %8.3f %12.3f %12.0f %14.0f\n", ("       " + shown.Label).c_str(), s.Wall, s.Cpu,
                    s.MainCpu, s.GridPaints, s.StatusPaints);
        std::printf("%-34s %8.3f %8.3f %12.3f %12.0f %14.0f\n", ("       " + offscreen.Label).c_str(), o.Wall, o.Cpu,
                    o.MainCpu, o.GridPaints, o.StatusPaints);
        std::printf("ratio shown/offscreen, median of %d: wall %.2f (goal <= %.1f), cpu %.2f, main-thread cpu %.2f\n",
                    kSteadyRuns, Ratio(s.Wall, o.Wall), kGoalRatio, Ratio(s.Cpu, o.Cpu), Ratio(s.MainCpu, o.MainCpu));
        std::printf("ratio shown/offscreen, cold run:  wall %.2f, cpu %.2f, main-thread cpu %.2f\n",
                    Ratio(cold[0].Wall, cold[1].Wall), Ratio(cold[0].Cpu, cold[1].Cpu),
                    Ratio(cold[0].MainCpu, cold[1].MainCpu));
        std::printf("Load average after: %s\n\n", LoadAverage().c_str());
        std::fflush(stdout);

        state.SetIterationTime(s.Wall);
        state.counters["urls"] = urls;
        state.counters["shown_wall_s"] = s.Wall;
        state.counters["offscreen_wall_s"] = o.Wall;
        state.counters["wall_ratio"] = Ratio(s.Wall, o.Wall);
        state.counters["cpu_ratio"] = Ratio(s.Cpu, o.Cpu);
        state.counters["cold_wall_ratio"] = Ratio(cold[0].Wall, cold[1].Wall);
        if (!allAnswered) state.SkipWithError("a run ended without a result in every row");
    }
}
BENCHMARK(BM_CheckRoadShownAgainstOffscreen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Each copy of a road file is answered as the file itself.
void ServeRoad(bvtest::THttpTestServer& server) {
    auto byTarget = std::make_shared<std::unordered_map<std::string, const TRoadFile*>>();
    for (const TRoadFile& f : RoadFiles()) {
        byTarget->emplace(f.Target, &f);
        server.Answer(f.Target, bvtest::THttpScript::Response(200, {"Content-Type: " + f.ContentType}, f.Body));
    }
    server.AnswerOthersWith([byTarget](const bvtest::THttpRequestRecord& request) {
        const std::string& target = request.target;
        const std::size_t slash = target.find('/', 1);
        const auto it = target.rfind("/v", 0) == 0 && slash != std::string::npos ? byTarget->find(target.substr(slash))
                                                                                 : byTarget->end();
        if (it == byTarget->end()) return bvtest::THttpScript::Response(404, {}, "");
        return bvtest::THttpScript::Response(200, {"Content-Type: " + it->second->ContentType}, it->second->Body);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // The files are read before any fork, so every process has them.
    RoadFiles();
    if (argc >= 3 && std::string_view(argv[1]).rfind(kChildFlag, 0) == 0)
        return RunWindowProcess(argc, argv, std::string(argv[1] + std::string_view(kChildFlag).size()),
                                std::atoi(argv[2]));
    return RunBenchmarksWithServerProcess(argc, argv, &g_serverPort, ServeRoad);
}
