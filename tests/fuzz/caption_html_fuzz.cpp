// Captions in the small HTML subset, measured and drawn offscreen: the first
// two bytes pick the wrap width and whether words wrap, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include <QImage>
#include <QPoint>

#include "foundation/canvas.h"
#include "foundation/simple_html.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    bvfuzz::EnsureApplication(true);
    const bool wordWrap = (data[0] & 1) != 0;
    const std::int32_t width = 20 + data[1] * 2;
    const std::string text(bvfuzz::AsText(data + 2, size - 2));
    const TRect rect{0, 0, width, 400};

    QImage image(width, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    TMyDrawHtmlInfo measured;
    TCanvas measuring = TCanvas::Measuring(&image);
    DrawSimpleHtml(measured, measuring, rect, text, wordWrap, QPoint(width / 2, 10), 4, false);
    BV_FUZZ_CHECK(measured.Width >= 0 && measured.Height >= 0 && measured.TextHeight >= 0);

    TMyDrawHtmlInfo drawn;
    TCanvas canvas(&image);
    DrawSimpleHtml(drawn, canvas, rect, text, wordWrap, QPoint(0, 0), 4, true);
    // Drawing lays out as measuring on the same device does. Compared with
    // a second measuring: the first text that needs a fallback font of Qt's
    // can lay out a few pixels apart while Qt loads it (a combining mark
    // behind a NUL byte did), and agrees from then on.
    TMyDrawHtmlInfo remeasured;
    TCanvas remeasuring = TCanvas::Measuring(&image);  // the font tags left theirs in the first
    DrawSimpleHtml(remeasured, remeasuring, rect, text, wordWrap, QPoint(width / 2, 10), 4, false);
    BV_FUZZ_CHECK(drawn.Width == remeasured.Width && drawn.Height == remeasured.Height);
    return 0;
}
