/*
 * Shows an HTML page that is laid out once per load, at a wrap width fixed then, in an inner panel
 * with two scroll bars. LoadHtmlText fills the layout of inner_, and ShowNewPage then resets the
 * bars and repaints. UpdateScrollBars derives the bars from the size of the layout and the room in
 * inner_, so it has to run after either changes. Moving a bar only repaints, and resize events
 * count only once Loaded or PrepareLook has set loaded_.
 */
#include "views/web_view_lite.h"

#include <algorithm>

#include <QResizeEvent>

#include "controls/align.h"
#include "foundation/dpi_scaling.h"
#include "foundation/file_paths.h"
#include "foundation/file_queries.h"
#include "foundation/string_routines.h"
#include "foundation/url_paths.h"
#include "views/shown_beginning.h"
#include "views/wv_image_cache.h"

namespace {

constexpr int kBarSize = 17;
constexpr int kLeftMargin = 3;

}  // namespace

// ---- The scroll bar ----

TWVScrollBar::TWVScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setFocusPolicy(Qt::NoFocus);
    setSingleStep(1);
    SetParams(100, 0, 1);
    // Qt moves a trough click by the page step, which here sizes the slider:
    // the click goes by LargeChange instead.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // When this signal arrives value() is still the old position, so the slider position set
        // here replaces Qt's own step.
        if (action == QAbstractSlider::SliderPageStepAdd)
            setSliderPosition(std::min(maximum(), value() + largeChange_));
        else if (action == QAbstractSlider::SliderPageStepSub)
            setSliderPosition(std::max(minimum(), value() - largeChange_));
    });
}

void TWVScrollBar::SetParams(int max, int pageSize, int largeChange) {
    max_ = max;
    pageSize_ = pageSize;
    largeChange_ = largeChange;
    // 100 lines with a page of 20 give the range 0 to 81. A page size of 0 counts as 1, so the
    // range then ends at max.
    setRange(0, std::max(0, max - std::max(pageSize, 1) + 1));
    setPageStep(std::max(pageSize, 1));
}

// isHidden tells the bar's own state even while the viewer itself is not on screen, where
// isVisible would be false.
bool TWVScrollBar::Shown() const { return !(frame_ != nullptr ? frame_ : this)->isHidden(); }

void TWVScrollBar::SetShown(bool shown) { (frame_ != nullptr ? frame_ : this)->setVisible(shown); }

// ---- The viewer ----

TWebViewLite::TWebViewLite(QWidget* parent) : TPanel(parent) {
    resize(185, 41);
    // One picture cache for every viewer of the program.
    CreateImageCache();

    vertBar_ = new TWVScrollBar(Qt::Vertical, this);
    vertBar_->resize(kBarSize, height());
    SetAlign(vertBar_, TAlign::alRight);
    connect(vertBar_, &QAbstractSlider::valueChanged, this, [this] { ScrollBarChange(); });

    // The horizontal bar keeps the vertical bar's width free at its right, so
    // the two never overlap: it fills a bottom strip less that spacing.
    horzFrame_ = new QWidget(this);
    horzFrame_->resize(width(), kBarSize);
    horzFrame_->setContentsMargins(0, 0, vertBar_->width(), 0);
    horzBar_ = new TWVScrollBar(Qt::Horizontal, horzFrame_);
    // From here on SetShown hides the whole bottom strip, not just the bar in it.
    horzBar_->SetFrame(horzFrame_);
    SetAlign(horzBar_, TAlign::alClient);
    SetAlign(horzFrame_, TAlign::alBottom);
    connect(horzBar_, &QAbstractSlider::valueChanged, this, [this] { ScrollBarChange(); });

    host_ = new TPanel(this);
    host_->SetBevelOuter(TBevelCut::bvNone);
    host_->SetBevelInner(TBevelCut::bvNone);
    host_->SetBorderWidth(0);
    SetAlign(host_, TAlign::alClient);

    inner_ = new TInnerPanel(this, host_);
    SetAlign(inner_, TAlign::alClient);

    leftMargin_ = new TPanel(host_);
    leftMargin_->SetBevelOuter(TBevelCut::bvNone);
    leftMargin_->SetBevelInner(TBevelCut::bvNone);
    leftMargin_->SetBorderWidth(0);
    leftMargin_->SetColor(wvPageColor);
    leftMargin_->resize(kLeftMargin, leftMargin_->height());
    SetAlign(leftMargin_, TAlign::alLeft);

    // Comes last because it uses both bars, host_ and inner_; with no lines laid out yet it hides
    // the bars.
    UpdateScrollBars();
    ApplyColors();
}

TWebViewLite::~TWebViewLite() = default;

void TWebViewLite::Setaaa_Border(bool on) {
    if (aaa_Border_ == on) return;
    aaa_Border_ = on;
    update();
}

void TWebViewLite::LoadHtml(const std::string& sHtml, const std::string& sPageUrl, const std::string& sBaseFolder,
                            std::size_t leftOutBytes) {
    LoadHtmlText(sHtml, sPageUrl, sBaseFolder, leftOutBytes);
}

void TWebViewLite::LoadHtmlText(const std::string& sHtml, const std::string& sPageUrl, const std::string& sBaseFolder,
                                std::size_t leftOutBytes) {
    ApplyColors();
    inner_->ClearSelection();
    inner_->SetWordSelection(true);
    // Pictures are shown only when they were asked for and the base folder exists.
    showImages_ = showImagesRequest_ && MyDirectoryExists(sBaseFolder);
    baseFolder_ = IncludeTrailingDelimiter(UrlToFilePath(sBaseFolder));
    pageUrl_ = sPageUrl;
    ResetLeftMargin();
    content_ = sHtml;
    leftOutBytes_ = leftOutBytes;
    isHtml_ = true;

    // The wrap position counts characters and is held to 40 to 200: 300 is taken as 200, which at
    // 8 pixels a character is 1600 pixels.
    int w = WrapWidthToPixels(ClampInt(aaa_WrapPos_, 40, 200));
    // Wrapping at the border can only narrow the page. The vertical bar's width is taken off even
    // while the bar is hidden, so its appearing does not cover text.
    if (aaa_WrapAtBorder_) w = std::min(w, inner_->width() - vertBar_->width() - ScaleForDpi(25));
    // content_ keeps the whole text given; only the layout is limited to the beginning.
    const TShownBeginning shown = ShownHtmlBeginning(sHtml);
    inner_->PageLayout().Layout(shown.Text, w, showImages_);
    // The caller may have cut the text already: 1000 bytes left out there and 500 here are
    // reported as 1500.
    if (shown.LeftOutBytes + leftOutBytes > 0)
        inner_->PageLayout().AddClosingParagraph(LeftOutLine(shown.LeftOutBytes + leftOutBytes));
    ShowNewPage();
}

// Call it after the layout has changed, since the bars are computed from its line count and width.
void TWebViewLite::ShowNewPage() {
    inner_->InvalidateWindow();
    vertBar_->SetPosition(0);
    horzBar_->SetPosition(0);
    UpdateScrollBars();
    update();
    inner_->update();
}

void TWebViewLite::Clear() {
    ApplyColors();
    inner_->ClearSelection();
    ResetLeftMargin();
    pageUrl_.clear();
    content_.clear();
    leftOutBytes_ = 0;
    isHtml_ = false;
    // The layout must be empty before ShowNewPage, which then hides both bars.
    inner_->PageLayout().Clear();
    ShowNewPage();
}

void TWebViewLite::SetFocus() {
    try {
        inner_->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        // A focus that cannot move is no reason to fail the caller.
    }
}

void TWebViewLite::Loaded() {
    ApplyColors();
    // Remembers the size so that a resize event that brings no change is skipped.
    loadedSize_ = size();
    loaded_ = true;
}

void TWebViewLite::ApplyColors() {
    SetColor(clBtnFace);
    SetBorderWidth(0);
    // Runs at the start of each load, so a changed aaa_MonospacedFont_ is set before the page is
    // laid out.
    inner_->SetViewerFont(aaa_MonospacedFont_);
}

void TWebViewLite::UpdateScrollBars() {
    const TWVPars& page = inner_->PageLayout();
    if (page.LineCount() == 0) {
        vertBar_->SetShown(false);
        horzBar_->SetShown(false);
        // The outer panel goes first: it gives host_ its size, which host_ then shares out to
        // inner_ and the left margin.
        AlignControls(this);
        AlignControls(host_);
        return;
    }
    // Twice: the second pass sees the room that the first one's bars left.
    for (int pass = 0; pass < 2; ++pass) {
        const int visibleLines = inner_->VisibleLineCount();
        // The bar stays away only with a line to spare: with 20 visible lines, 19 lines need no
        // bar but 20 do.
        if (visibleLines - 1 < page.LineCount()) {
            // A trough click moves 8 lines less than a page, so with 30 visible lines it goes by
            // 22 and 8 stay in view; small windows still move by 1.
            vertBar_->SetParams(page.LineCount(), visibleLines, std::max(1, visibleLines - 8));
            vertBar_->SetShown(true);
        } else {
            vertBar_->SetShown(false);
        }
        const int clientWidth = inner_->width();
        if (clientWidth < page.MaxLineWidth()) {
            // The extra width lets the page scroll a little past the end of its longest line.
            horzBar_->SetParams(page.MaxLineWidth() + vertBar_->width() + ScaleForDpi(10), clientWidth,
                                std::max(1, clientWidth - ScaleForDpi(20)));
            horzBar_->SetShown(true);
        } else {
            horzBar_->SetShown(false);
        }
        // Hidden viewers get no resize events: place the parts now.
        AlignControls(this);
        AlignControls(host_);
    }
}

// Measures with its own font settings, not with aaa_MonospacedFont_, so the same n gives the same
// width for either viewer font. If "x" is 7 pixels wide, 80 gives 560.
int TWebViewLite::WrapWidthToPixels(int n) {
    TCanvas canvas = TCanvas::Measuring(this);
    canvas.Font.Name = WVFontName(true);
    canvas.Font.Size = 10;
    canvas.Font.Style = 0;
    return canvas.TextWidth("x") * n;
}

void TWebViewLite::resizeEvent(QResizeEvent* event) {
    TPanel::resizeEvent(event);
    // Before loading is done the bars are left alone; later only a real change of size counts.
    if (!loaded_ || size() == loadedSize_) return;
    loadedSize_ = size();
    // The page keeps the wrap width of its load: only the bars follow.
    UpdateScrollBars();
}

void TWebViewLite::PrepareLook() {
    if (aaa_Border_) StoreColor(clBtnFace);
    // Turns resize handling on without noting a size, so the next resize to a size other than
    // loadedSize_ updates the bars.
    loaded_ = true;
}

void TWebViewLite::Paint(TCanvas& canvas) {
    if (!aaa_Border_) return;
    // A clear brush makes Rectangle draw only the outline, leaving the inside as it is.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen.Color = clBtnShadow;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Rectangle(0, 0, width(), height());
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

// Both bars end up here; the layout is not touched, only painted again.
void TWebViewLite::ScrollBarChange() {
    update();
    inner_->update();
}

// Sets only the width; the height stays as the alignment made it.
void TWebViewLite::ResetLeftMargin() { leftMargin_->resize(kLeftMargin, leftMargin_->height()); }
