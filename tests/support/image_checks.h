#pragma once
// Small pixel helpers for tests that check what was drawn.

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace bvtest {

// A white ARGB32 image to draw on.
inline QImage WhiteImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// The smallest rectangle holding every pixel that is not the background
// (white unless given); empty when all are.
inline QRect InkBounds(const QImage& image, QColor background = Qt::white) {
    QRect bounds;
    const QRgb plain = background.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != plain) bounds |= QRect(x, y, 1, 1);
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

// The smallest rectangle holding the area's pixels of about that colour: an
// image's coloured part; empty when there are none.
inline QRect ColourBounds(const QImage& image, QRect area, QColor colour) {
    QRect bounds;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (NearColour(image.pixelColor(x, y), colour)) bounds |= QRect(x, y, 1, 1);
    return bounds;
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

// The colour most pixels of the area have: the face or background a control
// draws its content on.
inline QColor MostCommonColour(const QImage& image, QRect area) {
    std::map<QRgb, int> counts;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = qRgb(255, 255, 255);
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            best = colour;
            most = n;
        }
    return QColor::fromRgb(best);
}

// A pixel of ink on that background: some channel differs by more than the
// contrast, so text and lines count and the smoothing at their edges does
// not.
inline bool Contrasts(QColor c, QColor background, int contrast = 60) {
    return std::abs(c.red() - background.red()) > contrast || std::abs(c.green() - background.green()) > contrast ||
           std::abs(c.blue() - background.blue()) > contrast;
}

// The smallest rectangle holding the area's pixels that contrast with the
// background; empty when none do.
inline QRect ContrastBounds(const QImage& image, QRect area, QColor background, int contrast = 60) {
    QRect bounds;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Contrasts(image.pixelColor(x, y), background, contrast)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// What is drawn on the area: the pixels that contrast with its most common
// colour.
inline QRect InkOn(const QImage& image, QRect area, int contrast = 60) {
    return ContrastBounds(image, area, MostCommonColour(image, area), contrast);
}

// What is drawn on an area whose rows each have a colour of their own, as a
// gradient face: the pixels that contrast with their row's most common
// colour.
inline QRect InkOnRows(const QImage& image, QRect area, int contrast = 60) {
    QRect bounds;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        bounds |= InkOn(image, QRect(area.left(), y, area.width(), 1), contrast);
    return bounds;
}

// The ink of text drawn in that font and colour on the background, on an
// image of the given density, from the top left of its line: the size the
// text has alone, or at another density.
inline QRect TextInkAt(const QFont& font, const QString& text, int dpi, QColor colour = Qt::black,
                       QColor background = Qt::white) {
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    const QFontMetrics metrics(font, &image);
    image = QImage(metrics.horizontalAdvance(text) + metrics.height(), 2 * metrics.height(), QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(0, 0, image.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
    painter.end();
    return ContrastBounds(image, image.rect(), background);
}

// The ink is as large as the same text drawn alone, within a pixel: nothing
// of it is cut.
inline ::testing::AssertionResult TextWhole(QRect ink, QRect alone) {
    if (!ink.isEmpty() && std::abs(ink.width() - alone.width()) <= 1 && std::abs(ink.height() - alone.height()) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink " << ink.width() << " x " << ink.height() << ", the text alone "
                                         << alone.width() << " x " << alone.height();
}

// Where a line of text drawn centred down a box of that height puts its
// ink, from the box's top (the screen's density): the rows a control that
// centres its caption covers, whatever the font.
inline QRect TextInkCentredDown(const QFont& font, const QString& text, int height) {
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + metrics.height(), height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    return ContrastBounds(image, image.rect(), Qt::white);
}

// The ink's rows are those of the text drawn centred down the box, within a
// pixel.
inline ::testing::AssertionResult TextCentredDown(QRect ink, QRect box, const QFont& font, const QString& text) {
    const QRect expected = TextInkCentredDown(font, text, box.height()).translated(0, box.top());
    if (!ink.isEmpty() && std::abs(ink.top() - expected.top()) <= 1 && std::abs(ink.bottom() - expected.bottom()) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" covers rows " << ink.top() << ".."
                                         << ink.bottom() << ", centred it covers " << expected.top() << ".."
                                         << expected.bottom();
}

// Ink `height` pixels high is what `heightAt96` pixels at 96 pixels per inch
// become at `ppi`: within a pixel and a tenth.
inline ::testing::AssertionResult ScaledFrom96(int height, int heightAt96, int ppi) {
    const double expected = heightAt96 * ppi / 96.0;
    if (heightAt96 > 0 && std::abs(height - expected) <= 1 + expected / 10) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink " << height << " pixels high, " << heightAt96 << " at 96 ppi would be "
                                         << expected << " at " << ppi;
}

// Ink wholly inside the box with a clear pixel on every side: nothing runs
// over or is cut at the box's edges, no ink sits on its last rows.
inline ::testing::AssertionResult InkInside(QRect ink, QRect box) {
    if (ink.isEmpty()) return ::testing::AssertionFailure() << "nothing is drawn";
    if (box.adjusted(1, 1, -1, -1).contains(ink)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink (" << ink.left() << "," << ink.top() << ")-(" << ink.right() << ","
                                         << ink.bottom() << ") is not inside (" << box.left() << "," << box.top()
                                         << ")-(" << box.right() << "," << box.bottom() << ")";
}

// The ink's middle across the box's within `slack` pixels.
inline ::testing::AssertionResult CentredAcross(QRect ink, QRect box, int slack = 1) {
    const int twice = (ink.left() + ink.right()) - (box.left() + box.right());
    if (!ink.isEmpty() && std::abs(twice) <= 2 * slack) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink " << ink.left() << ".." << ink.right() << " is off the middle of "
                                         << box.left() << ".." << box.right() << " by " << twice / 2.0;
}

// The same down the box.
inline ::testing::AssertionResult CentredDown(QRect ink, QRect box, int slack = 1) {
    const int twice = (ink.top() + ink.bottom()) - (box.top() + box.bottom());
    if (!ink.isEmpty() && std::abs(twice) <= 2 * slack) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink rows " << ink.top() << ".." << ink.bottom()
                                         << " are off the middle of " << box.top() << ".." << box.bottom() << " by "
                                         << twice / 2.0;
}

}  // namespace bvtest
