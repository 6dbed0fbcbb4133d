#pragma once
// Captions written in a small HTML subset, laid out word by word on a
// canvas: "<b>", "<i>", "<u>", "<a href=...>", "<font face= size= color=>",
// "<background color=>", "<br>" and "<li>"; every other tag is drawn as
// text, and nothing ever fails. A font size is taken from 1 to 500 points;
// any other size attribute leaves the size in force. The same pass measures
// the text and finds the link under a point, so callers that size
// themselves or react to links measure first and draw afterwards.

#include <cstdint>
#include <memory>
#include <string>

#include <QPoint>

#include "foundation/canvas.h"

struct TMyDrawHtmlInfo {
    // The target of the link under the mouse position, without enclosing
    // double quotes; empty on no link and always when drawing.
    std::string Link;
    // The largest pen x reached, in canvas coordinates (it includes the
    // rectangle's left edge and the margin).
    std::int32_t Width = 0;
    // The height the text needs from the rectangle's top: the last line's
    // top, the text height of the last tag's name and the bottom margin.
    std::int32_t Height = 0;
    // The height of the laid-out lines alone: from the first line's top to
    // the last line's bottom, without the margins.
    std::int32_t TextHeight = 0;
};

// Lays out `text` (UTF-8) inside `rect` (its bottom is not used) starting at
// the canvas's current font. `margin` is the inner margin on the left, top
// and right; the bottom margin is the larger of `margin` and S(4).
// `mousePos` is relative to the rectangle's top-left corner. With `draw`
// the words are painted; without, nothing is painted and the link under
// `mousePos` is reported. The canvas keeps the font of unclosed tags and
// ends with a solid brush.
void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& text, bool wordWrap,
                    QPoint mousePos, std::int32_t margin, bool draw);

struct TSimpleHtmlLayout;

// The last layout of a control's caption, which the control keeps between
// its paints. Measuring every word is most of a call's cost, and a control
// measures and draws the same caption paint after paint: a call given the
// kept layout takes it while the text, the default font, the canvas's font,
// the wrap width, the margin and the density of the canvas's device are
// those it was made for, and lays out afresh otherwise. Results, pixels and
// the canvas's state afterwards are those of the call without it.
class TSimpleHtmlKeptLayout {
public:
    TSimpleHtmlKeptLayout();
    ~TSimpleHtmlKeptLayout();
    TSimpleHtmlKeptLayout(TSimpleHtmlKeptLayout&&) noexcept;
    TSimpleHtmlKeptLayout& operator=(TSimpleHtmlKeptLayout&&) noexcept;
    TSimpleHtmlKeptLayout(const TSimpleHtmlKeptLayout&) = delete;
    TSimpleHtmlKeptLayout& operator=(const TSimpleHtmlKeptLayout&) = delete;

private:
    // The inputs the layout was made for.
    struct TKey;
    friend void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& text,
                               bool wordWrap, QPoint mousePos, std::int32_t margin, bool draw,
                               TSimpleHtmlKeptLayout& kept);
    std::unique_ptr<TKey> key_;
    std::unique_ptr<TSimpleHtmlLayout> layout_;
};

// DrawSimpleHtml through the layout a control keeps for its caption.
void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& text, bool wordWrap,
                    QPoint mousePos, std::int32_t margin, bool draw, TSimpleHtmlKeptLayout& kept);

// The form the result grid's HTML cells use: measures with `measureOnly`,
// else draws; always wraps at the right edge; the text starts `offset`
// pixels right of and below the rectangle's top-left corner; `dark` has no
// effect (the own controls draw only their light colours); `noLinkTest`
// leaves the mouse position untested, so Link stays empty.
void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& html,
                    bool measureOnly, QPoint mousePos, std::int32_t offset, bool dark, bool noLinkTest);
