#include "foundation/simple_html.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/simple_html_layout.h"

struct TSimpleHtmlKeptLayout::TKey {
    std::string text;
    std::string defaultFontName;
    int defaultFontSize = 0;
    TFont font;
    bool wordWrap = false;
    std::int32_t width = 0;
    std::int32_t margin = 0;
    qreal dpi = 0;
    bool operator==(const TKey&) const = default;
};

TSimpleHtmlKeptLayout::TSimpleHtmlKeptLayout() = default;
TSimpleHtmlKeptLayout::~TSimpleHtmlKeptLayout() = default;
TSimpleHtmlKeptLayout::TSimpleHtmlKeptLayout(TSimpleHtmlKeptLayout&&) noexcept = default;
TSimpleHtmlKeptLayout& TSimpleHtmlKeptLayout::operator=(TSimpleHtmlKeptLayout&&) noexcept = default;

namespace {

// The words as the canvas's text output draws them: on the background
// colour under a background tag, in the font's colour, placed by their
// top-left corner. The painter's font is set only where it changes.
void PaintWords(const TSimpleHtmlLayout& layout, TCanvas& canvas, QPoint origin) {
    if (layout.Words.empty() || !canvas.CanDraw()) return;
    QPainter* painter = canvas.Painter();
    std::size_t fontSet = layout.Fonts.size();
    for (const TSimpleHtmlWord& word : layout.Words) {
        const TSimpleHtmlFont& font = layout.Fonts[word.Font];
        const int x = origin.x() + word.X;
        const int y = origin.y() + word.Y;
        if (word.OnBackground) painter->fillRect(QRect(x, y, word.Width, font.Height), ColorToQColor(word.Background));
        // Blanks leave no ink unless a line runs under or through them.
        if (word.Blank && (font.Font.Style & (fsUnderline | fsStrikeOut)) == 0) continue;
        painter->setPen(ColorToQColor(word.Color));
        if (word.Font != fontSet) {
            painter->setFont(font.QtFont);
            fontSet = word.Font;
        }
        painter->drawText(QPoint(x, y + font.Ascent), word.Text);
    }
}

// The link of the last area under the point, which is relative to the
// rectangle's top-left corner; "" on none.
std::string LinkAt(const TSimpleHtmlLayout& layout, QPoint point) {
    for (auto area = layout.Links.rbegin(); area != layout.Links.rend(); ++area)
        if (point.x() >= area->Left && point.x() < area->Right && point.y() >= area->Top && point.y() < area->Bottom)
            return area->Link;
    return {};
}

// The call's results from a layout for its rectangle: drawn with `draw`,
// else the link under the mouse when `linkTest`.
void Deliver(TMyDrawHtmlInfo& info, TCanvas& canvas, const TSimpleHtmlLayout& layout, const TRect& rect,
             QPoint mousePos, std::int32_t margin, bool draw, bool linkTest) {
    info = TMyDrawHtmlInfo{};
    if (draw)
        PaintWords(layout, canvas, QPoint(rect.Left, rect.Top));
    else if (linkTest)
        info.Link = LinkAt(layout, mousePos);
    info.Width = std::max(0, rect.Left + layout.Width);
    info.Height = layout.Height + std::max(ScaleForDpi(4), margin);
    info.TextHeight = layout.TextHeight;
}

void Run(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& text, bool wordWrap,
         QPoint mousePos, std::int32_t margin, bool draw, bool linkTest) {
    const TSimpleHtmlLayout layout = LayOutSimpleHtml(canvas, text, rect.Width(), wordWrap, margin);
    Deliver(info, canvas, layout, rect, mousePos, margin, draw, linkTest);
}

}  // namespace

void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& text, bool wordWrap,
                    QPoint mousePos, std::int32_t margin, bool draw) {
    Run(info, canvas, rect, text, wordWrap, mousePos, margin, draw, true);
}

void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& html,
                    bool measureOnly, QPoint mousePos, std::int32_t offset, bool /*dark*/, bool noLinkTest) {
    Run(info, canvas, rect, html, true, mousePos, offset, !measureOnly, !noLinkTest);
}

void DrawSimpleHtml(TMyDrawHtmlInfo& info, TCanvas& canvas, const TRect& rect, const std::string& text, bool wordWrap,
                    QPoint mousePos, std::int32_t margin, bool draw, TSimpleHtmlKeptLayout& kept) {
    // The width bounds the lines only when they wrap; the density decides
    // every measurement.
    TSimpleHtmlKeptLayout::TKey key{
        text,   GetDefaultFontName(),      GetDefaultFontSize(), canvas.Font, wordWrap, wordWrap ? rect.Width() : 0,
        margin, canvas.Metrics().fontDpi()};
    if (kept.layout_ == nullptr || kept.key_ == nullptr || !(*kept.key_ == key)) {
        kept.layout_ =
            std::make_unique<TSimpleHtmlLayout>(LayOutSimpleHtml(canvas, text, rect.Width(), wordWrap, margin));
        kept.key_ = std::make_unique<TSimpleHtmlKeptLayout::TKey>(std::move(key));
    } else {
        // The canvas ends as the layout's run left it.
        canvas.Font = kept.layout_->EndFont;
        if (kept.layout_->EndBrushFromTag) canvas.Brush.Color = kept.layout_->EndBrushColor;
        canvas.Brush.Style = TBrushStyle::bsSolid;
    }
    Deliver(info, canvas, *kept.layout_, rect, mousePos, margin, draw, true);
}
