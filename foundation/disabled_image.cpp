/*
 * Finds the pixels an image covers by comparison instead of by its alpha. The canvas area is
 * copied twice, the image is drawn on one copy, and wherever the two differ the other copy is
 * darkened and then put back on the canvas.
 */
#include "foundation/disabled_image.h"

#include <algorithm>

#include "foundation/image_list.h"

void MakeDisabledImage(const QImage& image, QImage& background) {
    // Both images need 32-bit pixels, because the loop reads their rows as QRgb.
    const QImage a = image.convertToFormat(QImage::Format_ARGB32);
    if (background.format() != QImage::Format_ARGB32) background = background.convertToFormat(QImage::Format_ARGB32);
    const int width = std::min(a.width(), background.width());
    const int height = std::min(a.height(), background.height());
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(background.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = from[x];
            const QRgb q = to[x];
            if ((p & 0xFFFFFF) == (q & 0xFFFFFF)) continue;
            const int lum = (qRed(p) * 76 + qGreen(p) * 150 + qBlue(p) * 29) >> 8;
            // A black image pixel gives 170 and a white one 254 / 3 + 170 = 254, so an
            // under-channel of 200 becomes 132 or 198.
            const int f = lum / 3 + 170;
            to[x] = qRgba((qRed(q) * f) >> 8, (qGreen(q) * f) >> 8, (qBlue(q) * f) >> 8, qAlpha(q));
        }
    }
}

void DrawImageDisabled(TCanvas& canvas, const TRect& rect, int dx, int dy, const TImageList& images, int index) {
    const int w = std::min(rect.Width(), images.Width());
    const int h = std::min(rect.Height(), images.Height());
    if (w <= 0 || h <= 0) return;
    QImage a(w, h, QImage::Format_ARGB32);
    QImage b(w, h, QImage::Format_ARGB32);
    a.fill(Qt::transparent);
    b.fill(Qt::transparent);
    const TRect under = Bounds(rect.Left, rect.Top, w, h);
    {
        // Both canvases end with this block, before MakeDisabledImage works on the pixels
        // directly.
        TCanvas canvasA(&a);
        TCanvas canvasB(&b);
        canvasA.CopyRect(Bounds(0, 0, w, h), canvas, under);
        canvasB.CopyRect(Bounds(0, 0, w, h), canvas, under);
        images.Draw(canvasA, 0, 0, index);
    }
    MakeDisabledImage(a, b);
    TCanvas canvasB(&b);
    canvas.CopyRect(Bounds(rect.Left + dx, rect.Top + dy, w, h), canvasB, Bounds(0, 0, w, h));
}
