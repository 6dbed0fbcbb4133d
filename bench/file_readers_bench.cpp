// The file readers into the main window's result grid (offscreen, 1000 x
// 700): a plain HTML page with distinct links, a browser's bookmark export
// and a CSV file, each with 10000 and 100000 bookmarks. One iteration is the
// whole load as the program does it (LoadBookmarks: the list emptied, the
// file read, every row added in one update bracket) and the first paint.
// Counters: the time per bookmark (its ratio between the two sizes tells
// whether the reader stays linear), the rows, and the peak RSS of the load.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QWidget>

#include "bench_support.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "support/main_window_grid.h"
#include "support/test_support.h"

namespace {

std::string UrlOf(int i) {
    const unsigned h = static_cast<unsigned>(i) * 2654435761u;
    return "https://www.site" + std::to_string(h % 9973) + ".example/docs/" + std::to_string(h % 100003) + "/page-" +
           std::to_string(i) + ".html";
}

std::string PageText(int n) {
    std::string s = "<!DOCTYPE html>\n<html><head><title>Links</title></head><body>\n<ul>\n";
    for (int i = 0; i < n; ++i)
        s += "<li><a href=\"" + UrlOf(i) + "\" class=\"x\">Link number " + std::to_string(i) + "</a></li>\n";
    return s + "</ul>\n</body></html>\n";
}

std::string NetscapeText(int n) {
    std::string s =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    for (int i = 0; i < n; ++i) {
        if (i % 100 == 0) {
            if (i > 0) s += "    </DL><p>\n";
            s += "    <DT><H3 ADD_DATE=\"1700000000\">Folder " + std::to_string(i / 100) + "</H3>\n    <DL><p>\n";
        }
        s +=
            "        <DT><A HREF=\"" + UrlOf(i) + "\" ADD_DATE=\"1700000000\">Bookmark " + std::to_string(i) + "</A>\n";
    }
    return s + "    </DL><p>\n</DL><p>\n";
}

std::string CsvText(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\"Bookmark " + std::to_string(i) + "\",\"" + UrlOf(i) + "\",\"2024-01-01\"\r\n";
    return s;
}

class ReaderWorld {
public:
    ReaderWorld(std::string_view source, const std::string& text, const std::string& name) {
        window.resize(1000, 700);
        grid = new bvtest::MainWindowGrid();
        grid->setParent(&window);
        grid->setGeometry(0, 0, 1000, 700);
        grid->Bind(Engine().Ui);
        file = env.Dir().File(name);
        bvtest::WriteFileBytes(file, text);
        Engine().Ui.OpenFileDialogHook = [this](std::string_view, std::string_view) { return file; };
        Engine().Ui.FieldIndexHook = [](std::string_view) { return 1; };
        Engine().Ui.ShowInfoMessageHook = [](std::string_view text) {
            std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(text.size()), text.data());
        };
        Engine().CurrentSource = std::string(source);
        window.show();
        QApplication::processEvents();
    }
    ~ReaderWorld() {
        grid->Clear();
        Engine().Ui = TEngineUi();
        FreeBookmarkList();
    }

    bvtest::EngineTestEnv env;
    QWidget window;
    bvtest::MainWindowGrid* grid = nullptr;
    std::string file;
};

void RunReader(benchmark::State& state, std::string_view source, std::string (*make)(int), const char* name) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = make(n);
    double peak = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<ReaderWorld>(source, text, name);
        ResetPeakRss();
        state.ResumeTiming();
        LoadBookmarks();
        world->window.repaint();
        state.PauseTiming();
        peak = std::max(peak, PeakRssMegabytes());
        rows = world->grid->GetCount();
        world.reset();
        state.ResumeTiming();
    }
    if (rows != n) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
    state.counters["peak_rss_MB"] = peak;
    state.counters["per_link"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HtmlPage(benchmark::State& state) { RunReader(state, kSourceHtmlFile, PageText, "links.html"); }
void BM_NetscapeFile(benchmark::State& state) { RunReader(state, kSourceHtmlFile, NetscapeText, "bookmarks.html"); }
void BM_CsvFile(benchmark::State& state) { RunReader(state, kSourceCsvFile, CsvText, "bookmarks.csv"); }

BENCHMARK(BM_HtmlPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NetscapeFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
