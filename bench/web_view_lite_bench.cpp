// The light viewer's layout: a large real page laid out at the viewer's usual
// width, table pages of growing size (the walk must stay linear), and the
// visible-window copy that runs before every paint.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QGuiApplication>
#include <QImage>

#include "corpus.h"
#include "foundation/canvas.h"
#include "views/web_view_lite_pars.h"

namespace {

void EnsureGuiApplication() {
    static std::unique_ptr<QGuiApplication> app;
    if (QGuiApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "web_view_lite_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
}

// The measuring canvas as the viewer's panel has it: Verdana where present,
// else the desktop's font, at 96 dpi.
struct TMeasuring {
    TMeasuring() : device(1, 1, QImage::Format_ARGB32), canvas(TCanvas::Measuring(&device)) {
        device.setDotsPerMeterX(3780);
        device.setDotsPerMeterY(3780);
        canvas.Font.Name = "Verdana";
        canvas.Font.Size = 9;
    }
    QImage device;
    TCanvas canvas;
};

// About 2 MB of real pages in one: the bodies of the corpus's pages one
// after the other, as a long crawled page would be.
const std::string& LargePage() {
    static const std::string page = [] {
        std::string html = "<html><head><title>large</title></head><body>";
        const TBenchCorpus& corpus = BenchCorpus();
        for (const TBenchPage& p : corpus.Pages) {
            if (html.size() >= 2 * 1024 * 1024) break;
            const std::size_t body = p.Bytes.find("<body");
            html.append(p.Bytes, body == std::string::npos ? 0 : body);
        }
        html.resize(std::min<std::size_t>(html.size(), 2 * 1024 * 1024));
        html += "</body></html>";
        return html;
    }();
    return page;
}

// A table of `cells` cells, ten to a row, with short texts, a link and a
// bold word now and then.
std::string TablePage(int cells) {
    std::string html = "<html><body><table>";
    for (int i = 0; i < cells; ++i) {
        if (i % 10 == 0) html += i == 0 ? "<tr>" : "</tr><tr>";
        html += "<td>";
        if (i % 7 == 0)
            html += "<a href=\"/item/" + std::to_string(i) + "\">item " + std::to_string(i) + "</a>";
        else if (i % 5 == 0)
            html += "<b>" + std::to_string(i * 37) + "</b> units";
        else
            html += "cell " + std::to_string(i);
        html += "</td>";
    }
    html += "</tr></table></body></html>";
    return html;
}

void BM_LayoutLargePage(benchmark::State& state) {
    EnsureGuiApplication();
    TMeasuring m;
    TWVPars pars(&m.canvas);
    const std::string& html = LargePage();
    for (auto _ : state) {
        pars.Layout(html, 800, false);
        benchmark::DoNotOptimize(pars.LineCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
    state.SetLabel(std::to_string(html.size() / 1024) + " KB, " + std::to_string(pars.LineCount()) + " lines, " +
                   BenchCorpus().Source);
}
BENCHMARK(BM_LayoutLargePage)->Unit(benchmark::kMillisecond);

// The same with a new layout object each time, as a viewer's first page:
// every word is measured through the font once.
void BM_LayoutLargePageFirstTime(benchmark::State& state) {
    EnsureGuiApplication();
    TMeasuring m;
    const std::string& html = LargePage();
    for (auto _ : state) {
        TWVPars pars(&m.canvas);
        pars.Layout(html, 800, false);
        benchmark::DoNotOptimize(pars.LineCount());
    }
}
BENCHMARK(BM_LayoutLargePageFirstTime)->Unit(benchmark::kMillisecond);

void BM_LayoutTableCells(benchmark::State& state) {
    EnsureGuiApplication();
    TMeasuring m;
    TWVPars pars(&m.canvas);
    const std::string html = TablePage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pars.Layout(html, 800, false);
        benchmark::DoNotOptimize(pars.LineCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayoutTableCells)
    ->RangeMultiplier(2)
    ->Range(2500, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_BuildVisibleLinesWords(benchmark::State& state) {
    EnsureGuiApplication();
    TMeasuring m;
    TWVPars page(&m.canvas);
    page.Layout(LargePage(), 800, false);
    TWVPars visible(&m.canvas);
    // A screenful from the middle of the page.
    const int first = page.LineCount() / 2;
    for (auto _ : state) {
        visible.BuildVisibleLines(page, first, 60, true);
        benchmark::DoNotOptimize(visible.LineCount());
    }
    int blocks = 0;
    for (int i = 0; i < visible.LineCount(); ++i) blocks += visible.GetLine(i)->BlockCount();
    state.SetLabel(std::to_string(visible.LineCount()) + " lines, " + std::to_string(blocks) + " pieces");
}
BENCHMARK(BM_BuildVisibleLinesWords)->Unit(benchmark::kMicrosecond);

}  // namespace
