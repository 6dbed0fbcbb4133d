// The viewer's drawing surface: fonts, metrics, scrolling and painting.

#include "views/wv_inner_panel.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QPointer>

#include "foundation/dpi_scaling.h"
#include "foundation/text_drawing.h"
#include "views/web_view_lite.h"
#include "views/wv_image_drawing.h"

std::string WVFontName(bool mono) {
    const QString wanted = mono ? QStringLiteral("Consolas") : QStringLiteral("Verdana");
    if (QFontDatabase::hasFamily(wanted)) return wanted.toStdString();
    return (mono ? QFontDatabase::systemFont(QFontDatabase::FixedFont).family() : QApplication::font().family())
        .toStdString();
}

// Both layouts are handed the address of canvas_, so canvas_ must stay declared before them: it is
// then built first and destroyed last.
TInnerPanel::TInnerPanel(TWebViewLite* viewer, QWidget* parent)
    : QWidget(parent),
      viewer_(viewer),
      canvas_(TCanvas::Measuring(this)),
      pageLayout_(std::make_unique<TWVPars>(&canvas_)),
      visibleLayout_(std::make_unique<TWVPars>(&canvas_)) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and links could not react to
    // hovering.
    setMouseTracking(true);
    // The whole panel is painted on every paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetViewerFont(false);
    BuildPopupMenu();
    ApplyColors();
}

TInnerPanel::~TInnerPanel() = default;

void TInnerPanel::SetViewerFont(bool mono) {
    const QFont inherited = font();
    int size = inherited.pointSize();
    // Qt gives -1 as the point size of a font that was set in pixels.
    if (size <= 0) size = 9;
    canvas_.Font.Name = WVFontName(mono);
    canvas_.Font.Size = size;
    canvas_.Font.Style = 0;
    // A negative cache means not measured; LineHeight and SpaceWidth measure again on their next
    // call.
    lineHeightCache_ = -1;
    spaceWidthCache_ = -1;
    // This marks only the visible window for rebuilding. The page layout is not laid out again
    // here.
    InvalidateWindow();
}

void TInnerPanel::ApplyColors() { setCursor(Qt::IBeamCursor); }

void TInnerPanel::Loaded() { ApplyColors(); }

int TInnerPanel::LineHeight() {
    // At least 1, because VisibleLineCount divides by it and the paint loop steps by it.
    if (lineHeightCache_ < 0) lineHeightCache_ = std::max(1, canvas_.TextHeight("Xq"));
    return lineHeightCache_;
}

int TInnerPanel::SpaceWidth() {
    if (spaceWidthCache_ < 0) spaceWidthCache_ = canvas_.TextWidth(" ");
    return spaceWidthCache_;
}

// The extra line covers the one cut off at the bottom: a height of 205 with lines of 20 gives 10 +
// 1 = 11.
int TInnerPanel::VisibleLineCount() { return height() / LineHeight() + 1; }

int TInnerPanel::TopMargin() const { return ScaleForDpi(2); }

int TInnerPanel::TopLine() const {
    const TWVScrollBar* bar = viewer_->VertScrollBar();
    return bar->Shown() ? bar->Position() : 0;
}

int TInnerPanel::ScrollX() const {
    const TWVScrollBar* bar = viewer_->HorzScrollBar();
    return bar->Shown() ? bar->Position() : 0;
}

namespace {

// Limits a 64-bit line number before the cast, so that a very large scroll distance stops at the
// end of the int range instead of wrapping round.
int ClampToInt(std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// The vertical scroll methods only move the bar and request a paint. SyncVisibleWindow then sees
// the new top line, shifts the selection and rebuilds the window.
void TInnerPanel::ScrollUp(std::int64_t lines) {
    TWVScrollBar* bar = viewer_->VertScrollBar();
    bar->SetPosition(ClampToInt(std::max<std::int64_t>(0, bar->Position() - lines)));
    update();
}

void TInnerPanel::ScrollDown(std::int64_t lines) {
    TWVScrollBar* bar = viewer_->VertScrollBar();
    // The last top line still fills the window: Max 99 with 11 visible lines gives 89, which shows
    // 89 to 99.
    const std::int64_t last = static_cast<std::int64_t>(bar->Max()) - VisibleLineCount() + 1;
    bar->SetPosition(ClampToInt(std::min(last, bar->Position() + lines)));
    update();
}

void TInnerPanel::ScrollLeft(int px) {
    TWVScrollBar* bar = viewer_->HorzScrollBar();
    bar->SetPosition(std::max(0, bar->Position() - px));
    update();
}

void TInnerPanel::ScrollRight(int px) {
    TWVScrollBar* bar = viewer_->HorzScrollBar();
    // The furthest position leaves a gap of 10 scaled pixels to the right of the content. The sums
    // are made in 64 bits so that a large px cannot overflow.
    const std::int64_t last = static_cast<std::int64_t>(bar->Max()) + ScaleForDpi(10) - width();
    bar->SetPosition(ClampToInt(std::min<std::int64_t>(last, static_cast<std::int64_t>(bar->Position()) + px)));
    update();
}

void TInnerPanel::ScrollToLine(std::int64_t line) {
    TWVScrollBar* bar = viewer_->VertScrollBar();
    const std::int64_t last = static_cast<std::int64_t>(bar->Max()) - VisibleLineCount() + 1;
    // The outer max wins over last, which is negative when the page is shorter than the window:
    // Max 5 with 11 visible lines gives -5, and the top becomes 0.
    bar->SetPosition(ClampToInt(std::max<std::int64_t>(0, std::min(line, last))));
    update();
}

void TInnerPanel::SetWordSelection(bool words) {
    if (wordSelection_ == words) return;
    wordSelection_ = words;
    // The pieces are cut while the window is built, so the new mode needs a rebuild to take
    // effect.
    InvalidateWindow();
}

// ---- Painting ----

namespace {

bool IsBlankRun(const std::string& text) {
    // An empty text is not blank and goes the normal way through DrawRun. Only plain spaces count.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

void TInnerPanel::SyncVisibleWindow(bool force) {
    const int now[4] = {width(), height(), TopLine(), VisibleLineCount()};
    if (!std::equal(std::begin(now), std::end(now), std::begin(lastPaint_))) {
        // The selection stays on its text: its lines move against the scroll.
        if (HasSelection()) {
            const int shift = lastPaint_[2] - now[2];
            selectionStart_.Line += shift;
            selectionEnd_.Line += shift;
        }
        std::copy(std::begin(now), std::end(now), std::begin(lastPaint_));
        windowStale_ = true;
    }
    // Callers that do not force reuse the window while size, top line and content are unchanged; a
    // paint always rebuilds it.
    if (!force && !windowStale_) return;
    visibleLayout_->Clear();
    visibleLayout_->BuildVisibleLines(*pageLayout_, now[2], now[3], wordSelection_);
    windowStale_ = false;
}

void TInnerPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    TCanvas canvas(&painter, rect(), WVBackColor(clNone));
    PaintTo(canvas);
}

// Works in two passes: first the lines with their pictures and boxes, then the selected pieces
// again in highlight colours, which must come last to lie on top. Each line is read from two
// layouts: v, line i of the window, supplies the pieces and the image row, while p, page line
// topLine + i, supplies the background, rule and boxes.
void TInnerPanel::PaintTo(TCanvas& canvas) {
    SyncVisibleWindow(true);
    const TWVPars& visible = *visibleLayout_;
    const TWVPars& page = *pageLayout_;
    if (visible.LineCount() == 0) return;

    // Text is drawn with the font it was measured with, so the stored positions and widths fit.
    canvas.Font = canvas_.Font;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    const int top = TopMargin();
    const int lineHeight = LineHeight();
    const int spaceWidth = SpaceWidth();
    const int visibleLines = VisibleLineCount();
    const int topLine = TopLine();
    const int scrollX = ScrollX();
    const int clientWidth = width();
    const bool columnBoxes = page.HasColumnBoxes();
    const bool showImages = viewer_->ShowImages();

    // Bottom up, so that a large image drawn with its first row reaches over
    // the lines below it, which are already painted.
    for (int i = visibleLines - 1;; --i) {
        const int y = i * lineHeight + top;
        if (y < top) break;
        if (!visible.LineExists(i) || !page.LineExists(topLine + i)) continue;
        const TWVLine& v = *visible.GetLine(i);
        const TWVLine& p = *page.GetLine(topLine + i);

        canvas.Brush.Color = WVBackColor(p.BackColor);
        canvas.FillRect(Rect(0, y, clientWidth, y + lineHeight));

        if (p.RuleAtTop) {
            canvas.Pen.Color = WVRuleColor();
            // Inside a column box the rule stays within the innermost box, starting one space
            // after its left edge and ending one space before its right. Otherwise it runs across
            // the whole window at every scroll position.
            if (columnBoxes && p.BoxLevel > 0) {
                canvas.MoveTo(p.BoxLevel * spaceWidth - scrollX, y);
                canvas.LineTo(BoxRightX(p, p.BoxLevel) - scrollX - spaceWidth, y);
            } else {
                canvas.MoveTo(-scrollX, y);
                canvas.LineTo(page.MaxLineWidth() - scrollX + clientWidth, y);
            }
        }

        // Blank pieces in this colour are already covered by the line's fill. DrawRun puts the
        // brush back, so the value holds for the whole line.
        const TColor lineBack = canvas.Brush.Color;
        for (const TWVBlock& b : v.Blocks) {
            const int x = b.X - scrollX;
            const bool underline = b.Underline || !b.Link.empty();
            // Every other piece is a blank: without a line through it, it
            // only shows its background, which is quicker filled than drawn.
            if (!underline && !b.StrikeOut && IsBlankRun(b.Text)) {
                if (WVBackColor(b.BackColor) != lineBack) {
                    canvas.Brush.Color = WVBackColor(b.BackColor);
                    canvas.FillRect(Rect(x, y, x + b.Width, y + lineHeight));
                    canvas.Brush.Color = lineBack;
                }
                continue;
            }
            DrawRun(canvas, x, y, b.Text, b.Width, b.FontColor, b.BackColor, b.Bold, underline, b.StrikeOut);
            // The picture has to follow its marker's run, which would otherwise be painted over
            // it.
            if (b.IsImage && b.ElementIndex >= 0 && showImages) DrawImage(canvas, b, x, y);
        }

        // Only the top line can have its picture's first row above the window. For a lower line
        // that row is in view, and DrawImage has drawn the whole picture from it.
        if (y == top && showImages && v.ImageRow >= 2) DrawImageContinuation(canvas, v, p.BoxLevel, y);

        canvas.Pen.Color = WVBoxLineColor();
        const int level = p.BoxLevel;
        // Levels count from 1, and each lies one space further in: with a space of 5 and no
        // scrolling, levels 1, 2 and 3 start at 0, 5 and 10.
        const auto left = [&](int k) { return (k - 1) * spaceWidth - scrollX; };
        // The extra pixel is used by the bottom edge only. That line leaves out the level's own
        // right side, so the horizontal has to reach the corner itself.
        const auto horizontal = [&](int extra) {
            canvas.MoveTo(left(level), y);
            canvas.LineTo(
                columnBoxes ? BoxRightX(p, level) - scrollX + extra : left(level) + page.MaxLineWidth() + clientWidth,
                y);
        };
        if (p.BoxTop) horizontal(0);
        if (p.BoxBottom) horizontal(1);
        // The sides of all enclosing levels are drawn on every line, so outer boxes continue past
        // an inner one that ends: a bottom line at level 3 still gets the sides of levels 1 and 2.
        for (int k = 1; k <= level; ++k) {
            // A table's last line closes its own level with the line above.
            if (k == level && p.BoxBottom) continue;
            canvas.MoveTo(left(k), y);
            canvas.LineTo(left(k), y + lineHeight);
            if (columnBoxes) {
                canvas.MoveTo(BoxRightX(p, k) - scrollX, y);
                canvas.LineTo(BoxRightX(p, k) - scrollX, y + lineHeight);
            }
        }
    }

    if (!HasSelection() || selectionStart_.Block < 0) return;
    // Copies are put in order, since a selection dragged upwards has its start after its end; the
    // stored points stay as they are.
    TWVSelPoint a = selectionStart_;
    TWVSelPoint b = selectionEnd_;
    OrderPoints(a, b);
    // After scrolling, a selection may begin above the window: a first line of -3 starts the loop
    // at 0.
    for (int i = std::max(a.Line, 0); i <= std::min(b.Line, visibleLines); ++i) {
        if (!visible.LineExists(i)) continue;
        const TWVLine& line = *visible.GetLine(i);
        int first = 0;
        // With last below first the range is empty, so nothing is highlighted unless SelectedRange
        // sets it.
        int last = -1;
        SelectedRange(line, i, a, b, first, last);
        const int y = i * lineHeight + top;
        for (int j = first; j <= last; ++j) {
            const TWVBlock& block = line.Blocks[static_cast<std::size_t>(j)];
            // An image marker's text vanishes in the highlight.
            DrawRun(canvas, block.X - scrollX, y, block.Text, block.Width,
                    block.IsImage ? clHighlight : clHighlightText, clHighlight, block.Bold,
                    block.Underline || !block.Link.empty(), block.StrikeOut);
        }
    }
}

void TInnerPanel::DrawRun(TCanvas& canvas, int x, int y, const std::string& text, int width, TColor fontColor,
                          TColor backColor, bool bold, bool underline, bool strikeOut) {
    const TColor oldColor = canvas.Font.Color;
    const TColor oldBrush = canvas.Brush.Color;
    const TFontStyles oldStyle = canvas.Font.Style;
    // The destructor puts colours and style back on every way out, also when drawing throws.
    // PaintTo depends on this, since it goes on using the same brush and font for the next pieces.
    struct TRestore {
        TCanvas& c;
        TColor color, brush;
        TFontStyles style;
        ~TRestore() {
            c.Font.Color = color;
            c.Brush.Color = brush;
            c.Font.Style = style;
        }
    } restore{canvas, oldColor, oldBrush, oldStyle};
    canvas.Font.Color = fontColor;
    canvas.Brush.Color = backColor;
    // The run's styles are added to those the canvas font already has, not put in their place.
    TFontStyles style = oldStyle;
    if (bold) style |= fsBold;
    if (underline) style |= fsUnderline;
    if (strikeOut) style |= fsStrikeOut;
    canvas.Font.Style = style;
    TRect r = Rect(x, y, x + width, y + LineHeight());
    DrawTextOnCanvas(canvas, text, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Takes k from 1, while the stored edges count from 0. Outer boxes get more room, so that right
// edges stay apart even where the contents end at the same x: with a deepest level of 3 and a
// space of 5, levels 1, 2 and 3 add 15, 10 and 5. The result is in page coordinates; callers
// subtract the horizontal scroll.
int TInnerPanel::BoxRightX(const TWVLine& line, int k) {
    return line.GetBoxRight(k - 1) + (pageLayout_->MaxBoxLevel() - (k - 1)) * SpaceWidth();
}

void TInnerPanel::DrawImage(TCanvas& canvas, const TWVBlock& block, int x, int y) {
    // The visible pieces keep the page layout's element indexes.
    const TMyHtmlElem* element = pageLayout_->Parser().GetElement(block.ElementIndex);
    // A missing element passes an empty tag text, which yields no address and so no picture. The
    // guarded pointer goes along with the download, because the panel may be destroyed before the
    // picture arrives.
    DrawWVImage(canvas, block, element != nullptr ? std::string_view(element->GetTagText()) : std::string_view(), x, y,
                LineHeight(), viewer_->BaseFolder(), viewer_->ShowImages(), QPointer<QObject>(this));
}

void TInnerPanel::DrawImageContinuation(TCanvas& canvas, const TWVLine& line, int boxLevel, int y) {
    DrawWVImageContinuation(canvas, line, y, LineHeight(), SpaceWidth(), ScrollX(), boxLevel, viewer_->BaseFolder(),
                            viewer_->ShowImages());
}

// Qt merges pending updates, so several arrivals close together can share one paint, which then
// finds the pictures in the cache.
void TInnerPanel::ImageDone() { update(); }

void TInnerPanel::customEvent(QEvent* event) {
    if (event->type() == kWVImageDoneEvent) {
        ImageDone();
        return;
    }
    QWidget::customEvent(event);
}
