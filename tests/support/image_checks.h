#pragma once
// Small pixel helpers for tests that check what was drawn.

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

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

// How many pixels of the area have about that colour (each channel within
// 40), so that smoothing and JPEG noise still count.
inline int CountColour(const QImage& image, QRect area, QColor colour) {
    int n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    return n;
}

}  // namespace bvtest
