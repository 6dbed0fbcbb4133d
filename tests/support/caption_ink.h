#pragma once
// Where controls put their captions, read from a picture. Ink is any pixel
// unlike the background; a caption's middle is taken from its letters'
// band, from the top of its ink down to its baseline, so that descenders
// and faint smoothing under round letters do not move it.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>

namespace bvtest {

// All ink of the area; empty without.
inline QRect InkIn(const QImage& image, const QRect& area, QRgb background) {
    QRect ink;
    const QRect a = area & image.rect();
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (image.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
    return ink;
}

// How far a pixel is from the background: the sum over the channels.
inline int Contrast(QRgb pixel, QRgb background) {
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
           std::abs(qBlue(pixel) - qBlue(background));
}

// The band of the one line of text in the area: from the top of its strong
// ink (over half the contrast of its darkest pixel: strokes, not their
// smoothing) down to its baseline, the row on which most of its strongly
// inked columns end. Empty without ink.
inline QRect TextBand(const QImage& image, const QRect& area, QRgb background) {
    const QRect a = area & image.rect();
    int most = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) most = std::max(most, Contrast(image.pixel(x, y), background));
    if (most == 0) return {};
    std::map<int, int> columnsEndingAt;
    QRect strong;
    for (int x = a.left(); x <= a.right(); ++x) {
        int bottom = -1;
        for (int y = a.top(); y <= a.bottom(); ++y)
            if (2 * Contrast(image.pixel(x, y), background) > most) {
                strong |= QRect(x, y, 1, 1);
                bottom = y;
            }
        if (bottom >= 0) ++columnsEndingAt[bottom];
    }
    const auto baseline = std::max_element(columnsEndingAt.begin(), columnsEndingAt.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
    return QRect(QPoint(strong.left(), strong.top()), QPoint(strong.right(), baseline->first));
}

// A check box's or radio button's ink: the box is the first run of inked
// columns from the control's left edge, the caption every inked column right
// of it, and its letters' band.
struct TCheckInk {
    QRect box;
    QRect caption;
    QRect text;
};

inline TCheckInk CheckInk(const QImage& image, const QRect& control, QRgb background) {
    TCheckInk ink;
    bool pastBox = false;
    const QRect area = control & image.rect();
    for (int x = area.left(); x <= area.right(); ++x) {
        const QRect column = InkIn(image, QRect(x, area.top(), 1, area.height()), background);
        if (column.isEmpty()) {
            if (!ink.box.isEmpty()) pastBox = true;
            continue;
        }
        (pastBox ? ink.caption : ink.box) |= column;
    }
    if (!ink.caption.isEmpty())
        ink.text =
            TextBand(image, QRect(ink.caption.left(), area.top(), area.right() - ink.caption.left() + 1, area.height()),
                     background);
    return ink;
}

// Twice the vertical middle of a rectangle: whole numbers for the halves.
inline int DoubleMiddle(const QRect& r) { return r.top() + r.bottom(); }
inline int DoubleCentre(const QRect& r) { return r.left() + r.right(); }

// The two rectangles' middles are at most `pixels` apart.
inline bool MiddlesWithin(const QRect& a, const QRect& b, int pixels) {
    return std::abs(DoubleMiddle(a) - DoubleMiddle(b)) <= 2 * pixels;
}

inline bool MiddlesWithinAPixel(const QRect& a, const QRect& b) { return MiddlesWithin(a, b, 1); }

// The ink that lies in the picture but outside every one of the areas.
inline QRect InkOutside(const QImage& image, const std::vector<QRect>& areas, QRgb background) {
    QRect outside;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            bool inside = false;
            for (const QRect& a : areas) inside = inside || a.contains(x, y);
            if (!inside && image.pixel(x, y) != background) outside |= QRect(x, y, 1, 1);
        }
    return outside;
}

}  // namespace bvtest
