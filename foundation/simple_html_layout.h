#pragma once
// The layout of one caption written in the caption HTML subset (see
// simple_html.h): where each word goes, in which font and colours, and the
// areas of its links. Positions are relative to the rectangle's top-left
// corner, so a layout serves every rectangle of the same width.

#include <cstdint>
#include <string>
#include <vector>

#include <QFont>
#include <QString>

#include "foundation/canvas.h"

// A font the words are drawn in, with the metrics they were measured in.
struct TSimpleHtmlFont {
    TFont Font;  // its colour is not used
    QFont QtFont;
    int Ascent = 0;
    int Height = 0;  // the font's own height, unclamped
};

// A word with a width above 0, as it is drawn.
struct TSimpleHtmlWord {
    QString Text;
    int X = 0;  // top-left corner, relative to the rectangle
    int Y = 0;
    int Width = 0;
    std::size_t Font = 0;  // into TSimpleHtmlLayout::Fonts
    TColor Color = clBlack;
    // Under an open background tag the word stands on this colour.
    bool OnBackground = false;
    TColor Background = clWhite;
    bool Blank = false;  // nothing but U+0020
};

// A stretch of a link on one line: left and top inside, right and bottom
// outside, relative to the rectangle.
struct TSimpleHtmlLinkArea {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    std::string Link;  // without enclosing double quotes
};

struct TSimpleHtmlLayout {
    std::vector<TSimpleHtmlFont> Fonts;
    std::vector<TSimpleHtmlWord> Words;
    // In the order they were closed: a later area under a point wins.
    std::vector<TSimpleHtmlLinkArea> Links;
    // The largest pen x reached, relative to the rectangle's left edge.
    int Width = 0;
    // The height from the rectangle's top without the bottom margin.
    int Height = 0;
    int TextHeight = 0;
    // The canvas's font as the tags left it, and its brush colour when a
    // closed background tag restored one of the caption's own colours (the
    // starting colour otherwise stays).
    TFont EndFont;
    bool EndBrushFromTag = false;
    TColor EndBrushColor = clWhite;
};

// Lays out `text` for a rectangle `width` pixels wide, starting from the
// canvas's font and measuring with the canvas. The canvas ends as drawing
// would leave it: the font of unclosed tags, a solid brush, the brush colour
// of the last background tag closed.
TSimpleHtmlLayout LayOutSimpleHtml(TCanvas& canvas, const std::string& text, std::int32_t width, bool wordWrap,
                                   std::int32_t margin);
