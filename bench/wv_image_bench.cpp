// The light viewer's pictures: decoding and scaling one large photo for a
// six-line image area, and a page of 100 pictures from the test server (in
// a child process) from the first paint until every picture has arrived and
// the page has been painted with all of them.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/canvas.h"
#include "server_process.h"
#include "support/http_test_server.h"
#include "views/download_image_thread.h"
#include "views/web_view_lite_pars.h"
#include "views/wv_image_cache.h"
#include "views/wv_image_drawing.h"

namespace {

constexpr int kLineHeight = 16;
constexpr int kPagePictures = 100;

// Filled through the pointer given to RunBenchmarksWithServerProcess; the page benchmark builds
// its image URLs from it, so the port must be known before that benchmark starts.
int serverPort = 0;

std::string Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A photo-like picture: gradients under fine noise, so the JPEG has the
// size of a camera picture's (about 1 MB at 2000 x 1500).
QImage Photo(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_RGB32);
    // The xorshift steps below never leave a state of 0, which would make the noise constant; this
    // start value plus the small seeds used here stays clear of it.
    std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // The low six bits give 0 to 63, so n runs from -32 to 31; at x = 0 the red value
            // could fall to -32, hence the clamps.
            const int n = static_cast<int>(noise & 63) - 32;
            line[x] = qRgb(std::clamp(x * 255 / w + n, 0, 255), std::clamp(y * 255 / h + n, 0, 255),
                           std::clamp(((x + y + seed * 40) & 255) + n, 0, 255));
        }
    }
    return image;
}

void BM_DecodeAndScaleJpeg2000x1500(benchmark::State& state) {
    // Encoded before the timed loop, so only decoding and scaling are measured.
    const std::string jpeg = Encode(Photo(2000, 1500, 1), "JPG");
    std::string bmp;
    for (auto _ : state) {
        if (!ScaleImageToBmp(jpeg, kLineHeight, true, bmp)) state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(bmp);
    }
    state.counters["jpeg_kb"] = static_cast<double>(jpeg.size()) / 1024.0;
    state.counters["bmp_kb"] = static_cast<double>(bmp.size()) / 1024.0;
}
BENCHMARK(BM_DecodeAndScaleJpeg2000x1500)->Unit(benchmark::kMillisecond);

// Counts the arrival messages of one page.
class TPageReceiver : public QObject {
public:
    int Arrivals = 0;

protected:
    // Takes only the arrival event and leaves the rest to QObject; the count grows only while the
    // main thread processes events.
    bool event(QEvent* e) override {
        if (e->type() != kWVImageDoneEvent) return QObject::event(e);
        ++Arrivals;
        return true;
    }
};

// Paints every image block of the page's lines into the image.
int PaintPictures(TWVPars& layout, QImage& surface, TPageReceiver& receiver) {
    TCanvas canvas(&surface);
    int drawn = 0;
    for (int i = layout.LineCount() - 1; i >= 0; --i) {
        const int y = (i % 40) * kLineHeight;
        for (const TWVBlock& b : layout.GetLine(i)->Blocks) {
            if (!b.IsImage) continue;
            const TMyHtmlElem* e = layout.Parser().GetElement(b.ElementIndex);
            DrawWVImage(canvas, b, e ? std::string_view(e->GetTagText()) : std::string_view(), b.X, y, kLineHeight, "/",
                        true, &receiver);
            ++drawn;
        }
    }
    return drawn;
}

void BM_PageOf100PicturesUntilAllArePainted(benchmark::State& state) {
    std::string html = "<html><body>";
    for (int i = 0; i < kPagePictures; ++i)
        html += "<p>Picture " + std::to_string(i) + "</p><img src=\"http://127.0.0.1:" + std::to_string(serverPort) +
                "/img/" + std::to_string(i) + ".jpg\" width=\"400\" height=\"300\">";
    html += "</body></html>";
    QImage device(1, 1, QImage::Format_ARGB32);
    TCanvas measuring = TCanvas::Measuring(&device);
    TWVPars layout(&measuring);
    layout.InitCharWidths();
    // Laid out once, outside the loop, so the passes measure painting and loading alone.
    layout.Layout(html, 600, true);
    QImage surface(600, 40 * kLineHeight, QImage::Format_ARGB32);

    for (auto _ : state) {
        // A new cache for each pass, otherwise pictures of the pass before could be reused and
        // nothing would have to load.
        ImageCache = std::make_unique<TWVImageCache>();
        TPageReceiver receiver;
        PaintPictures(layout, surface, receiver);
        while (receiver.Arrivals < kPagePictures) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // No thread is left but pictures are missing: the last messages may have been queued
            // after the events above were processed, so the queue is worked off once more before
            // the pass counts as failed.
            if (TDownloadImageThread::LiveCount() == 0 && receiver.Arrivals < kPagePictures) {
                QCoreApplication::processEvents();
                if (receiver.Arrivals < kPagePictures) {
                    state.SkipWithError("a picture did not arrive");
                    break;
                }
            }
        }
        PaintPictures(layout, surface, receiver);
        // Untimed clean-up: a thread can still be live after its message was counted, so the cache
        // and the receiver stay until LiveCount reaches 0.
        state.PauseTiming();
        while (TDownloadImageThread::LiveCount() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ImageCache.reset();
        state.ResumeTiming();
    }
}
// Real time, since the work of the download threads and the server process does not show in the
// main thread's CPU time.
BENCHMARK(BM_PageOf100PicturesUntilAllArePainted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWithServerProcess(argc, argv, &serverPort, [](bvtest::THttpTestServer& server) {
        // The paths must match those in the page's HTML, 0 to kPagePictures - 1; the index is also
        // the seed, which varies the picture.
        for (int i = 0; i < kPagePictures; ++i)
            server.Answer(
                "/img/" + std::to_string(i) + ".jpg",
                bvtest::THttpScript::Response(200, {"Content-Type: image/jpeg"}, Encode(Photo(800, 600, i), "JPG")));
    });
}
