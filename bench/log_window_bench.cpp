// The log window on a page at the HTTP client's body cap (32 MiB), as the
// user sees it: GET, then the source tab, then the Page tab. Measured: the
// longest time the main thread served no events during the GET (a timer
// ticks every 5 ms), the time each tab takes to show, and the process's
// peak memory over what it held before. The server runs in a child process,
// so the memory is the window's own.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/log_dialog.h"
#include "bench_support.h"
#include "controls/button.h"
#include "controls/page_control.h"
#include "engine/http/my_win_inet.h"
#include "server_process.h"
#include "support/http_test_server.h"
#include "support/rows_page.h"

namespace {

int g_serverPort = 0;

constexpr std::size_t kPageBytes = kMyWinInetTextBodyCap;

std::string HugePage(bool oneLine) { return bvtest::RowsPage(kPageBytes, oneLine); }

// The longest gap between two ticks of a 5 ms timer while fn runs the
// event loop.
class TGapWatch {
public:
    TGapWatch() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    void Stop() {
        Tick();
        timer_.stop();
    }
    qint64 LongestMs() const { return longest_; }

private:
    void Tick() { longest_ = std::max(longest_, clock_.restart()); }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Shows the tab and returns how long it took until its content was there.
qint64 ShowTab(TdlgLog& dialog, TQVTabSheet* sheet) {
    QElapsedTimer clock;
    clock.start();
    dialog.QVPageControl1->SetActivePage(sheet);
    dialog.repaint();
    QApplication::processEvents();
    return clock.elapsed();
}

void BM_LogWindowHugePage(benchmark::State& state) {
    const std::string target = state.range(0) == 0 ? "/huge" : "/huge-one-line";
    const std::string url = "http://127.0.0.1:" + std::to_string(g_serverPort) + target;
    qint64 getGap = 0, getMs = 0, sourceMs = 0, pageMs = 0;
    double peakMb = 0;
    double baseMb = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        ResetPeakRss();
        baseMb = PeakRssMegabytes();
        auto dialog = std::make_unique<TdlgLog>();
        dialog->show();
        QApplication::processEvents();
        dialog->dfUrl->setText(QString::fromStdString(url));

        TGapWatch watch;
        QElapsedTimer clock;
        clock.start();
        watch.Start();
        dialog->pbGET->click();
        while (dialog->Busy) QApplication::processEvents(QEventLoop::AllEvents, 5);
        watch.Stop();
        getMs = clock.elapsed();
        getGap = watch.LongestMs();

        sourceMs = ShowTab(*dialog, dialog->tsHtmlSource);
        pageMs = ShowTab(*dialog, dialog->tsPage);
        peakMb = PeakRssMegabytes();
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["get_ms"] = static_cast<double>(getMs);
    state.counters["get_longest_stall_ms"] = static_cast<double>(getGap);
    state.counters["source_tab_ms"] = static_cast<double>(sourceMs);
    state.counters["page_tab_ms"] = static_cast<double>(pageMs);
    state.counters["peak_rss_over_start_MB"] = peakMb - baseMb;
    state.SetLabel(std::to_string(kPageBytes / (1024 * 1024)) + " MiB page" +
                   (state.range(0) == 0 ? ", 64-byte lines" : ", one line"));
}
BENCHMARK(BM_LogWindowHugePage)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The pages are made before the fork, so both processes have them.
    static const std::string lines = HugePage(false);
    static const std::string oneLine = HugePage(true);
    return RunBenchmarksWithServerProcess(argc, argv, &g_serverPort, [](bvtest::THttpTestServer& server) {
        server.Answer("/huge", bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, lines));
        server.Answer("/huge-one-line", bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, oneLine));
    });
}
