#pragma once
// Small pixel helpers for tests that check what was drawn.

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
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

// About that colour: each channel within 40, so that smoothing and JPEG
// noise still count.
inline bool NearColour(QColor c, QColor colour) {
    return std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
           std::abs(c.blue() - colour.blue()) < 40;
}

// How many pixels of the area have about that colour.
inline int CountColour(const QImage& image, QRect area, QColor colour) {
    int n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += NearColour(image.pixelColor(x, y), colour);
    return n;
}

// How many pixels of the area have exactly that colour: for fills, where a
// near colour (a light grey next to white) must not count.
inline int CountExact(const QImage& image, QRect area, QColor colour) {
    int n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

// The longest horizontal run of pixels of about that colour in the area: an
// underline or a rule makes a long one, letters never do.
inline int LongestRun(const QImage& image, QRect area, QColor colour) {
    int longest = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            run = NearColour(image.pixelColor(x, y), colour) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

}  // namespace bvtest
