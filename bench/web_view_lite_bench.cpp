// The light viewer's layout: a large real page laid out at the viewer's usual
// width, table pages of growing size (the walk must stay linear), and the
// visible-window copy that runs before every paint. The viewer itself: one
// paint of a screen of a long page, and a walk through it by Page Down.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QImage>

#include "bench_support.h"
#include "corpus.h"
#include "foundation/canvas.h"
#include "views/web_view_lite.h"
#include "views/web_view_lite_pars.h"

namespace {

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

// A page of `lines` lines of a few words each, with a link and a bold word
// now and then, as a long log or crawled page shows.
std::string LongLinesPage(int lines) {
    std::string html = "<html><body>";
    for (int i = 0; i < lines; ++i) {
        html += "Line " + std::to_string(i) + ": ";
        if (i % 7 == 0)
            html += "<a href=\"https://example.invalid/" + std::to_string(i) + "\">a link to page " +
                    std::to_string(i) + "</a>";
        else if (i % 5 == 0)
            html += "<b>bold words</b> and plain words, with punctuation.";
        else
            html += "some plain text of the line, as a page would have it";
        html += "<br>";
    }
    return html + "</body></html>";
}

// A viewer of 800 x 600 with the long page loaded.
struct TViewerOnPage {
    explicit TViewerOnPage(int lines) {
        viewer.resize(800, 600);
        viewer.Loaded();
        viewer.LoadHtml(LongLinesPage(lines), "", "");
        inner = viewer.InnerPanel();
        image = QImage(inner->size(), QImage::Format_ARGB32);
    }
    void Paint() {
        TCanvas canvas(&image);
        inner->PaintTo(canvas);
    }
    TWebViewLite viewer;
    TInnerPanel* inner = nullptr;
    QImage image;
};

// One paint: the visible window cut into pieces, then every visible line
// painted into an image.
void BM_PaintScreenOfLongPage(benchmark::State& state) {
    TViewerOnPage v(20000);
    v.inner->ScrollToLine(v.inner->PageLayout().LineCount() / 2);
    for (auto _ : state) {
        v.Paint();
        benchmark::DoNotOptimize(v.image.constBits());
    }
    state.SetLabel(std::to_string(v.inner->PageLayout().LineCount()) + " lines, " +
                   std::to_string(v.inner->VisibleLineCount()) + " visible");
}
BENCHMARK(BM_PaintScreenOfLongPage)->Unit(benchmark::kMillisecond);

// Home to End by Page Down, each page painted; the time per page is the
// "page" rate inverted.
void BM_PageDownWalk(benchmark::State& state) {
    TViewerOnPage v(20000);
    std::int64_t pages = 0;
    for (auto _ : state) {
        int key = Qt::Key_Home;
        v.inner->KeyDown(key, {});
        v.Paint();
        int last = -1;
        while (v.inner->TopLine() != last) {
            last = v.inner->TopLine();
            key = Qt::Key_PageDown;
            v.inner->KeyDown(key, {});
            v.Paint();
            ++pages;
        }
    }
    state.counters["per_page"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PageDownWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// In an application object that lives until the benches end, so no widget
// or font outlives it.
int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
