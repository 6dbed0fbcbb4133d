// Caption HTML on every paint of an HTML caption: a control measures it (for
// its size and the link under the mouse) and then draws it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QGuiApplication>
#include <QImage>

#include "foundation/simple_html.h"

namespace {

// The GUI application that fonts need, made once on the offscreen platform
// unless another one is chosen.
void EnsureGuiApplication() {
    static std::unique_ptr<QGuiApplication> app;
    if (QGuiApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "simple_html_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
}

// 20 words with a link and a font tag, as the dialogs' captions are written.
const std::string kCaption =
    "The check found <b>three</b> broken links in your bookmarks; see "
    "<a href=\"https://example.test/help/broken-links.htm\">the help page</a> "
    "for what <font color=\"#c00000\">each status</font> means and why.";

void BM_DrawSimpleHtmlMeasureThenDraw(benchmark::State& state) {
    EnsureGuiApplication();
    QImage image(300, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    const TRect rect = Rect(0, 0, 300, 120);
    TMyDrawHtmlInfo info;
    for (auto _ : state) {
        DrawSimpleHtml(info, canvas, rect, kCaption, true, QPoint(150, 20), 4, false);
        benchmark::DoNotOptimize(info.Height);
        DrawSimpleHtml(info, canvas, rect, kCaption, true, QPoint(150, 20), 4, true);
        benchmark::DoNotOptimize(info.Width);
    }
    state.SetLabel("measure + draw, 300 px");
}
BENCHMARK(BM_DrawSimpleHtmlMeasureThenDraw)->Unit(benchmark::kMicrosecond);

void BM_DrawSimpleHtmlMeasure(benchmark::State& state) {
    EnsureGuiApplication();
    QImage image(300, 120, QImage::Format_ARGB32);
    TCanvas canvas = TCanvas::Measuring(&image);
    const TRect rect = Rect(0, 0, 300, 120);
    TMyDrawHtmlInfo info;
    for (auto _ : state) {
        DrawSimpleHtml(info, canvas, rect, kCaption, true, QPoint(150, 20), 4, false);
        benchmark::DoNotOptimize(info.Height);
    }
}
BENCHMARK(BM_DrawSimpleHtmlMeasure)->Unit(benchmark::kMicrosecond);

}  // namespace
