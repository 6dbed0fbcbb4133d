#pragma once
// Small pixel helpers for tests that check what was drawn.

#include <QImage>
#include <QRect>

namespace bvtest {

// A white ARGB32 image to draw on.
inline QImage WhiteImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// The smallest rectangle holding every pixel that is not white; empty when
// all are.
inline QRect InkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

}  // namespace bvtest
