// Caption HTML on every paint of an HTML caption: a control measures it (for
// its size and the link under the mouse) and then draws it. Beside it, in
// the same run, Qt's own QPainter::drawText of the same 20 words in the same
// font: the floor a caption can be held against.
//
// Steady figures are medians of 5 repetitions; the cold figures are the
// first call in a fresh process (fonts listed, but not one glyph shaped or
// drawn yet), the median of 5 processes started by this program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include "foundation/default_font.h"
#include "foundation/simple_html.h"

namespace {

// 20 words with a link and a font tag, as the dialogs' captions are written.
const std::string kCaption =
    "The check found <b>three</b> broken links in your bookmarks; see "
    "<a href=\"https://example.test/help/broken-links.htm\">the help page</a> "
    "for what <font color=\"#c00000\">each status</font> means and why.";
// The same words as plain text.
const char* const kWords =
    "The check found three broken links in your bookmarks; see the help page for what each status means and why.";

// The caption's surface: the width of a dialog's text, wrapped.
constexpr int kWidth = 300;
constexpr int kHeight = 120;
const TRect kRect = Rect(0, 0, kWidth, kHeight);
const QPoint kMouse(150, 20);

QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// A control's paint: it measures its caption, then draws it, through the
// layout it keeps between paints.
void MeasureThenDrawKept(TCanvas& canvas, TSimpleHtmlKeptLayout& kept, TMyDrawHtmlInfo& info) {
    DrawSimpleHtml(info, canvas, kRect, kCaption, true, kMouse, 4, false, kept);
    benchmark::DoNotOptimize(info.Height);
    DrawSimpleHtml(info, canvas, kRect, kCaption, true, kMouse, 4, true, kept);
    benchmark::DoNotOptimize(info.Width);
}

// The same without a kept layout: each call lays the caption out.
void MeasureThenDraw(TCanvas& canvas, TMyDrawHtmlInfo& info) {
    DrawSimpleHtml(info, canvas, kRect, kCaption, true, kMouse, 4, false);
    benchmark::DoNotOptimize(info.Height);
    DrawSimpleHtml(info, canvas, kRect, kCaption, true, kMouse, 4, true);
    benchmark::DoNotOptimize(info.Width);
}

// Qt's drawText of the words on one line, in the caption's font, on an
// image wide enough that no glyph is clipped away.
struct TQtText {
    TQtText() : image(WhiteImage(1000, 40)), painter(&image), words(QString::fromUtf8(kWords)) {
        painter.setFont(QFont(QString::fromStdString(GetDefaultFontName()), GetDefaultFontSize()));
        painter.setPen(Qt::black);
    }
    void Draw() { painter.drawText(QPoint(4, 20), words); }
    QImage image;
    QPainter painter;
    QString words;
};

void BM_CaptionRepaintKeptLayout(benchmark::State& state) {
    QImage image = WhiteImage(kWidth, kHeight);
    TCanvas canvas(&image);
    TSimpleHtmlKeptLayout kept;
    TMyDrawHtmlInfo info;
    for (auto _ : state) MeasureThenDrawKept(canvas, kept, info);
    state.SetLabel("measure + draw, layout kept between paints");
}
BENCHMARK(BM_CaptionRepaintKeptLayout)->Unit(benchmark::kMicrosecond);

void BM_CaptionMeasureThenDraw(benchmark::State& state) {
    QImage image = WhiteImage(kWidth, kHeight);
    TCanvas canvas(&image);
    TMyDrawHtmlInfo info;
    for (auto _ : state) MeasureThenDraw(canvas, info);
    state.SetLabel("measure + draw, each call lays out");
}
BENCHMARK(BM_CaptionMeasureThenDraw)->Unit(benchmark::kMicrosecond);

void BM_CaptionMeasure(benchmark::State& state) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    TCanvas canvas = TCanvas::Measuring(&image);
    TMyDrawHtmlInfo info;
    for (auto _ : state) {
        DrawSimpleHtml(info, canvas, kRect, kCaption, true, kMouse, 4, false);
        benchmark::DoNotOptimize(info.Height);
    }
    state.SetLabel("measure alone, laid out");
}
BENCHMARK(BM_CaptionMeasure)->Unit(benchmark::kMicrosecond);

void BM_QtDrawTextSameWords(benchmark::State& state) {
    TQtText qt;
    for (auto _ : state) qt.Draw();
    state.SetLabel("QPainter::drawText, one line");
}
BENCHMARK(BM_QtDrawTextSameWords)->Unit(benchmark::kMicrosecond);

// Keeps the medians of the repetitions, in microseconds, by benchmark name.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    struct TTimes {
        double cpu = 0;
        double real = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const TTimes times{run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = times;
            else if (run.run_type == Run::RT_Iteration)
                singles[run.run_name.function_name] = times;
        }
    }
    // The median, or the one run when there was no repetition.
    std::optional<TTimes> Median(const std::string& name) const {
        for (const auto* map : {&medians, &singles})
            if (const auto it = map->find(name); it != map->end()) return it->second;
        return std::nullopt;
    }
    std::map<std::string, TTimes> medians;
    std::map<std::string, TTimes> singles;
};

// The first call in this process, in microseconds, after the font
// database is read: "caption" for a control's first paint, "qt" for Qt's
// first drawText of the same words.
double ColdCall(const std::string& what) {
    benchmark::DoNotOptimize(QFontDatabase::families().size());
    QImage image = WhiteImage(kWidth, kHeight);
    TCanvas canvas(&image);
    TSimpleHtmlKeptLayout kept;
    TMyDrawHtmlInfo info;
    std::optional<TQtText> qt;
    if (what == "qt") qt.emplace();
    const auto start = std::chrono::steady_clock::now();
    if (qt)
        qt->Draw();
    else
        MeasureThenDrawKept(canvas, kept, info);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count();
}

// The median of five first calls, each in a process of its own, or nothing
// when the program cannot start itself.
std::optional<double> ColdMedian(const std::string& what) {
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromStdString("--cold=" + what)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) return std::nullopt;
        bool ok = false;
        const double us = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
        times.push_back(us);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void PrintSummary(const TMedianReporter& reporter) {
    const auto qt = reporter.Median("BM_QtDrawTextSameWords");
    const auto kept = reporter.Median("BM_CaptionRepaintKeptLayout");
    const auto laid = reporter.Median("BM_CaptionMeasureThenDraw");
    std::printf("\nCaption HTML, 20 words, %dx%d px, medians of the repetitions (CPU time, wall in brackets):\n",
                kWidth, kHeight);
    if (qt) std::printf("  Qt QPainter::drawText of the same words        %8.1f us  (%.1f us)\n", qt->cpu, qt->real);
    const auto line = [&qt](const char* what, const std::optional<TMedianReporter::TTimes>& t, const char* goal) {
        if (!t) return;
        std::printf("  %-46s %8.1f us  (%.1f us)", what, t->cpu, t->real);
        if (qt && qt->cpu > 0) std::printf("  ratio to Qt %.2f%s", t->cpu / qt->cpu, goal);
        std::printf("\n");
    };
    // A control repaints through its kept layout; callers that keep none
    // (and every control before layouts were kept) lay out in each call.
    line("control repaint: measure + draw, kept layout", kept, " (goal <= 3)");
    line("measure + draw, each call laying out", laid, kept ? "" : " (goal <= 3)");

    const auto coldCaption = ColdMedian("caption");
    const auto coldQt = ColdMedian("qt");
    std::printf("Cold first call in a fresh process (median of 5 processes, wall):\n");
    if (coldCaption) std::printf("  caption measure + draw (first paint)            %8.1f us\n", *coldCaption);
    if (coldQt) std::printf("  Qt QPainter::drawText of the same words        %8.1f us\n", *coldQt);
    if (coldCaption && coldQt && *coldQt > 0) std::printf("  ratio to Qt %.2f\n", *coldCaption / *coldQt);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application lives on main's stack, so it is gone before any
    // static object of Qt's is destroyed at exit.
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--cold=", 0) == 0) {
            std::printf("%.1f\n", ColdCall(arg.substr(7)));
            return 0;
        }
    }
    // Five repetitions, interleaved, unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    const auto given = [&args](const char* flag) {
        return std::any_of(args.begin(), args.end(),
                           [flag](const char* a) { return std::string(a).rfind(flag, 0) == 0; });
    };
    if (!given("--benchmark_repetitions")) args.push_back(repetitions.data());
    if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary(reporter);
    return 0;
}
