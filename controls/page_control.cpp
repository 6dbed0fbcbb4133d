/*
 * Implements a tabbed container that works out where its tabs, buttons and page area lie, keeps
 * one page active and turns mouse input into page changes. User and program changes of page meet
 * in SetActivePage, which asks OnChanging, swaps the sheets and reports through OnChange. Tab
 * positions are not stored: drawing rectangles and hit tests are recomputed from the page list,
 * the tab widths and the dpi-scaled settings. Settings that affect fitted widths set tabsDirty_,
 * and those that move the page area call AlignPages. Loaded has to run after the properties are
 * set, because until then loading_ keeps both change events silent.
 */
#include "controls/page_control.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QChildEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>

#include "controls/action_list.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"

namespace {

// The narrowest a tab is made by fitting.
constexpr int kMinFittedTabWidth = 40;

// Left and top edges count as inside, right and bottom do not, so a pixel on the border of two
// adjoining rectangles belongs to one of them. An empty rectangle contains no point.
bool Contains(const TRect& r, const QPoint& p) {
    return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
}

}  // namespace

// The percentage is the share of c1. Up to 2 percent yields c2 and from 99 percent c1, both
// returned exactly as passed, without the conversion by ColorToRGB that blended colours go
// through.
TColor BlendPercent(TColor c1, TColor c2, int percent) {
    if (percent <= 2) return c2;
    if (percent >= 99) return c1;
    const TColor a = ColorToRGB(c1);
    const TColor b = ColorToRGB(c2);
    // Adding 50 before the division rounds to the nearest value: 255 and 0 at 50 percent give
    // (12750 + 50) / 100 = 128, where plain division would give 127.
    auto mix = [percent](int x, int y) { return (x * percent + y * (100 - percent) + 50) / 100; };
    return RGBToColor(mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

TQVPageControl::TQVPageControl(QWidget* parent) : QWidget(parent), tabsPopupMenu_(std::make_unique<QMenu>()) {
    resize(300, 150);
    // Everything is painted here: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events come only while a button is held, and tabs and buttons could
    // not light up under a hovering pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

// The flag turns SetActivePage into a no-op during the teardown. Each sheet is taken off the list
// and loses its back pointer before it is deleted, so the ChildRemoved event of its destruction
// finds no matching page in childEvent.
TQVPageControl::~TQVPageControl() {
    destroying_ = true;
    while (!pages_.empty()) {
        TQVTabSheet* page = pages_.back();
        pages_.pop_back();
        if (page == hotPage_) hotPage_ = nullptr;
        page->pageControl_ = nullptr;
        delete page;
    }
}

// ---- Pages ----

TQVTabSheet* TQVPageControl::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return pages_[static_cast<size_t>(index)];
}

int TQVPageControl::IndexOfPage(const TQVTabSheet* page) const {
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

// Adds a sheet at the end without activating it. Null and a sheet already in the list are ignored,
// which keeps the list free of duplicates and nulls; IndexOfPage(nullptr) therefore gives -1.
void TQVPageControl::InsertPage(TQVTabSheet* sheet) {
    if (sheet == nullptr || IndexOfPage(sheet) >= 0) return;
    // The parent changes before the back pointer is set: a sheet coming from another page control
    // is reported to that one by ChildRemoved, and its PageRemoved clears pageControl_.
    if (sheet->parentWidget() != this) sheet->setParent(this);
    sheet->pageControl_ = this;
    sheet->setAttribute(Qt::WA_OpaquePaintEvent);
    sheet->setVisible(sheet == activePage_);
    pages_.push_back(sheet);
    sheet->setGeometry(ToQRect(PageAreaRect()));
    InvalidateAll();
}

// Accepts sheets only; another kind of widget raises EInvalidOperation naming both classes.
void TQVPageControl::InsertControl(QWidget* control) {
    if (control == nullptr) return;
    if (auto* sheet = qobject_cast<TQVTabSheet*>(control)) {
        InsertPage(sheet);
        return;
    }
    throw EInvalidOperation(std::string("Cannot insert ") + control->metaObject()->className() + " into " +
                            metaObject()->className());
}

// Takes the sheet off the list but leaves its parent and back pointer as they are, unlike
// PageRemoved.
void TQVPageControl::RemovePage(TQVTabSheet* sheet) {
    const int index = IndexOfPage(sheet);
    if (index < 0) return;
    pages_.erase(pages_.begin() + index);
    // With three pages and active index 2, removing one leaves two, so index 1 is activated. When
    // the last page goes, the index asked for is -1, which SetActivePageIndex ignores; activePage_
    // is therefore cleared separately below.
    if (activePageIndex_ >= GetPageCount()) SetActivePageIndex(activePageIndex_ - 1);
    if (pages_.empty()) activePage_ = nullptr;
}

// The sheet is going (destroyed or moved elsewhere): no reference to it stays.
void TQVPageControl::PageRemoved(TQVTabSheet* sheet) {
    // The references are dropped before a new page is activated, since activation runs event
    // handlers that could otherwise meet the departing sheet as hot or pressed page.
    if (activePageDefault_ == sheet) activePageDefault_ = nullptr;
    if (hotPage_ == sheet) hotPage_ = nullptr;
    if (mouseDownPage_ == sheet) mouseDownPage_ = nullptr;
    const int index = IndexOfPage(sheet);
    if (index >= 0) pages_.erase(pages_.begin() + index);
    if (pages_.empty())
        SetActivePage(nullptr);
    else if (activePage_ == sheet)
        SetActivePageIndex(0);
    sheet->pageControl_ = nullptr;
    InvalidateAll();
}

// The index is the final position, limited to the existing range, because the sheet is taken out
// before it is put back: moving A in A B C to 2 leaves B C, then gives B C A.
void TQVPageControl::MovePage(TQVTabSheet* sheet, int index) {
    const int from = IndexOfPage(sheet);
    if (from < 0) return;
    const int to = std::clamp(index, 0, GetPageCount() - 1);
    pages_.erase(pages_.begin() + from);
    pages_.insert(pages_.begin() + to, sheet);
    // Activating the moved page again renews activePageIndex_. It also runs OnChanging and
    // OnChange, although the page stays the same.
    if (sheet == activePage_) SetActivePage(sheet);
    InvalidateAll();
}

void TQVPageControl::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A page given another parent leaves the control. (A destroyed page has
    // left already.)
    if (event->type() != QEvent::ChildRemoved) return;
    // The child is compared by address as a plain QObject, so its type does not matter.
    // PageRemoved erases from pages_, which invalidates the loop's iterators; hence the immediate
    // return.
    for (TQVTabSheet* page : pages_) {
        if (static_cast<QObject*>(page) == event->child()) {
            PageRemoved(page);
            return;
        }
    }
}

// ---- Activation ----

void TQVPageControl::SetActivePage(TQVTabSheet* page) {
    // A page of another control is ignored, while the page that is already active goes through the
    // whole sequence again. OnChanging is asked before anything changes, so a refusal leaves the
    // state untouched.
    if (destroying_) return;
    if (page != nullptr && page->pageControl_ != this) return;
    const int newIndex = page != nullptr ? IndexOfPage(page) : -1;
    bool allow = true;
    if (!loading_ && OnChanging) OnChanging(this, newIndex, allow);
    if (!allow) return;
    // The old page is hidden before the new one is shown, also when both are the same sheet.
    // DoHide and DoShow follow the actual hide and show.
    if (activePage_ != nullptr) {
        activePage_->hide();
        activePage_->DoHide();
    }
    if (page != nullptr) {
        activePage_ = page;
        if (page->PageVisible()) {
            page->show();
            page->DoShow();
            page->activating_ = true;
            page->raise();
            page->activating_ = false;
        }
        activePageIndex_ = IndexOfPage(page);
        if (newIndex >= 0) {
            // The close button sits on the active tab, so hot and pressed states of the old tab
            // must not carry over to the new one.
            closeButtonState_ = 0;
            // The first control of the page that takes the focus by Tab.
            if (window() != this) {
                // The focus chain is a ring that leads back to the page itself. The walk ends
                // there, or at the first widget outside the page, so the focus does not jump to
                // another part of the form.
                for (QWidget* w = page->nextInFocusChain(); w != nullptr && w != page; w = w->nextInFocusChain()) {
                    if (!page->isAncestorOf(w)) break;
                    // Visibility is judged relative to the page, so a control hidden within it is
                    // passed over even though a hidden ancestor further up does not count.
                    if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(page)) {
                        w->setFocus(Qt::OtherFocusReason);
                        break;
                    }
                }
            }
        }
    } else {
        activePage_ = nullptr;
    }
    InvalidateAll();
    if (!loading_) Change();
}

QWidget* TQVPageControl::ActivePageWidget() const { return activePage_; }

void TQVPageControl::SetActivePageWidget(QWidget* page) {
    if (page == nullptr) {
        SetActivePage(nullptr);
        return;
    }
    // A widget that is not a sheet is ignored and the active page stays.
    if (auto* sheet = qobject_cast<TQVTabSheet*>(page)) SetActivePage(sheet);
}

// An index outside the list does nothing, rather than clearing the active page; RemovePage relies
// on this when it passes -1.
void TQVPageControl::SetActivePageIndex(int index) {
    if (index >= 0 && index < GetPageCount()) SetActivePage(pages_[static_cast<size_t>(index)]);
}

void TQVPageControl::SetActivePageDefault(TQVTabSheet* page) { activePageDefault_ = page; }

// Searches to the right of the active page first, then from the start, passing over tabs that are
// not shown. With four pages, index 2 active and tab 3 hidden, the next one is 0. If no other tab
// is shown, nothing happens.
void TQVPageControl::SelectNextPage() {
    for (int i = activePageIndex_ + 1; i < GetPageCount(); ++i) {
        if (IsTabShown(pages_[static_cast<size_t>(i)])) {
            SetActivePageIndex(i);
            return;
        }
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        if (i != activePageIndex_ && IsTabShown(pages_[static_cast<size_t>(i)])) {
            SetActivePageIndex(i);
            return;
        }
    }
}

void TQVPageControl::Change() {
    if (OnChange) OnChange(this);
}

void TQVPageControl::Loaded() {
    // Cleared before the default page is activated, so that this first activation reaches
    // OnChanging and OnChange.
    loading_ = false;
    if (activePageDefault_ != nullptr) SetActivePage(activePageDefault_);
    RegisterCtrlTab();
    tabsDirty_ = true;
    update();
}

// Ctrl+Tab runs SelectNextPage through an action of the form's first action
// list (one is made when the form has none), unless an action there has the
// shortcut already.
void TQVPageControl::RegisterCtrlTab() {
    // The control must already stand on its form, since window() decides where the action goes. Of
    // two page controls on one form, the second finds the shortcut taken and adds nothing, so
    // Ctrl+Tab turns the pages of the first.
    if (!allowCtrlTab_) return;
    QWidget* form = window();
    if (form == this) return;
    const QKeySequence key(Qt::CTRL | Qt::Key_Tab);
    auto* list = form->findChild<TActionList*>(QString(), Qt::FindDirectChildrenOnly);
    if (list != nullptr) {
        for (const QAction* action : list->Actions())
            if (action->shortcuts().contains(key)) return;
    } else {
        list = new TActionList(form);
    }
    auto* action = new QAction(list);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, &TQVPageControl::SelectNextPage);
    list->AddAction(action);
}

// ---- Settings ----

void TQVPageControl::InvalidateAll() {
    update();
    if (activePage_ != nullptr) activePage_->update();
}

void TQVPageControl::SetTabsDirtyForCaption() {
    // Only fitted widths are stored and need fitting again after a caption change; a tab with
    // width 0 is measured anew whenever its width is asked for.
    if (autoFitTabs_) tabsDirty_ = true;
}

void TQVPageControl::SetAllowCtrlTab(bool allow) { allowCtrlTab_ = allow; }

// The three theme switches exclude each other.
void TQVPageControl::Setaaa_ThemeUser(bool on) {
    themeUser_ = on;
    // Switching a theme off leaves the other two alone, so all three can be off together.
    if (on) themeXP_ = themeWindows_ = false;
    InvalidateAll();
}

void TQVPageControl::Setaaa_ThemeXP(bool on) {
    themeXP_ = on;
    if (on) themeUser_ = themeWindows_ = false;
    InvalidateAll();
}

void TQVPageControl::Setaaa_ThemeWindows(bool on) {
    themeWindows_ = on;
    if (on) themeUser_ = themeXP_ = false;
    InvalidateAll();
}

void TQVPageControl::SetmyBackgroundWinColor(bool on) {
    backgroundWinColor_ = on;
    InvalidateAll();
}

void TQVPageControl::SetmyTabListColor(TColor color) {
    tabListColor_ = color;
    update();
}

void TQVPageControl::SetmyTabListThemed(bool on) {
    tabListThemed_ = on;
    update();
}

void TQVPageControl::SetmyAutoFitTabs(bool on) {
    autoFitTabs_ = on;
    if (on) tabsDirty_ = true;
    update();
}

void TQVPageControl::SetmyIsTabControl(bool on) {
    isTabControl_ = on;
    if (!on && height() < 50) resize(width(), 50);
    update();
}

void TQVPageControl::SetColor(TColor color) {
    color_ = color;
    update();
}

void TQVPageControl::SetImages(TImageList* images) {
    // The old list is disconnected first, so it no longer triggers repaints, and setting the same
    // list twice does not connect it twice.
    if (images_ != nullptr) disconnect(images_, nullptr, this, nullptr);
    images_ = images;
    if (images_ != nullptr) {
        connect(images_, &TImageList::changed, this, qOverload<>(&QWidget::update));
        connect(images_, &QObject::destroyed, this, qOverload<>(&QWidget::update));
    }
    update();
}

void TQVPageControl::SetIndent(int indent) {
    indent_ = indent;
    update();
}

void TQVPageControl::SetOptions(TPageOptions options) {
    options_ = options;
    // The border option changes the page area by a pixel at the edges, so the sheets have to be
    // placed again.
    AlignPages();
    InvalidateAll();
}

void TQVPageControl::SetShowTabs(bool show) {
    showTabs_ = show;
    tabsDirty_ = true;
    AlignPages();
    update();
}

void TQVPageControl::SetTabAlignment(TAlignment alignment) {
    tabAlignment_ = alignment;
    update();
}

void TQVPageControl::SetTabHeight(int height) {
    tabHeight_ = height;
    // AdjustSlant may raise the height by one, so it comes before the pages are placed by it.
    AdjustSlant();
    AlignPages();
    update();
}

void TQVPageControl::SetTabPosition(TTabPosition position) {
    tabPosition_ = position;
    if (autoFitTabs_) tabsDirty_ = true;
    AlignPages();
    update();
}

void TQVPageControl::SetTabSlant(TTabSlant slant) {
    tabSlant_ = slant;
    AdjustSlant();
    update();
}

void TQVPageControl::SetTabStyle(TTabStyle style) {
    tabStyle_ = style;
    update();
}

// ---- Geometry ----

int TQVPageControl::ScaledTabHeight() const { return ScaleForDpi(tabHeight_); }

bool TQVPageControl::IsTabShown(const TQVTabSheet* page) const { return page->PageVisible() && page->TabVisible(); }

// Slanted tabs, and bottom tabs in the user and XP themes, carry a slanted
// side half a tab height wide.
bool TQVPageControl::SlantedOrThemed() const {
    if (tabSlant_ != TTabSlant::slNone) return true;
    return tabPosition_ == TTabPosition::tpBottom && (themeUser_ || themeXP_);
}

// A slanted side is half a tab height wide, so an odd height is raised to keep the half whole: 21
// with a left slant at the top becomes 22 with an indent of 11. Bottom tabs are made even without
// a slant too. A right slant at the top needs no indent before the first tab.
void TQVPageControl::AdjustSlant() {
    const int height = tabHeight_;
    slantIndent_ = 0;
    if (tabPosition_ == TTabPosition::tpBottom) {
        if (tabHeight_ % 2 != 0) ++tabHeight_;
        if (SlantedOrThemed()) slantIndent_ = tabHeight_ / 2;
    } else {
        if (tabSlant_ != TTabSlant::slNone && tabHeight_ % 2 != 0) ++tabHeight_;
        if (tabSlant_ == TTabSlant::slLeft) slantIndent_ = tabHeight_ / 2;
    }
    if (tabHeight_ != height) AlignPages();
}

// Upright tabs cover two pixels of their neighbour; slanted ones keep their full width in the row.
// Drawing positions and hit tests both have to subtract this same value.
int TQVPageControl::TabOverlap() const { return SlantedOrThemed() ? 0 : 2; }

// A nonzero TabWidth is returned as it is, without dpi scaling. Otherwise the caption is measured
// in bold whichever page is active, so activation does not shift the row. At 96 dpi a caption of
// 50 pixels with a 16 pixel image on an upright tab gives 50 + 12 + 8 + 16 = 86.
int TQVPageControl::TabWidthOf(const TQVTabSheet* page) const {
    if (page->TabWidth() != 0) return page->TabWidth();
    TCanvas canvas = TCanvas::Measuring(this);
    canvas.Font = FromQFont(font());
    canvas.Font.Style |= fsBold;
    int width = GetCaptionTextWidth(canvas, page->Caption());
    if (width == 0) width = ScaleForDpi(8);
    width += ScaleForDpi(12);
    if (images_ != nullptr && page->ImageIndex() >= 0 && page->ImageIndex() < images_->Count())
        width += ScaleForDpi(8) + images_->Width();
    if (SlantedOrThemed()) width += ScaledTabHeight() / 2;
    return width;
}

int TQVPageControl::TabAreaRight() const {
    int right = width() - ScaleForDpi(16);
    if ((options_ & pgTabsPopup) != 0) right -= ScaleForDpi(16);
    return right;
}

int TQVPageControl::RowTop() const { return tabPosition_ == TTabPosition::tpTop ? 0 : height() - ScaledTabHeight(); }

// Sums the shown tabs before the index; hidden ones take no room. With no indent, an overlap of 2
// and widths 60 and 80, the third tab starts at 58 + 78 = 136. An index outside the list gives a
// rectangle of zero width.
TRect TQVPageControl::TabRect(int index) const {
    const int overlap = TabOverlap();
    int x = ScaleForDpi(indent_) + ScaleForDpi(slantIndent_);
    for (int i = 0; i < index && i < GetPageCount(); ++i) {
        const TQVTabSheet* page = pages_[static_cast<size_t>(i)];
        if (IsTabShown(page)) x += TabWidthOf(page) - overlap;
    }
    const TQVTabSheet* page = GetPage(index);
    const int top = RowTop();
    return Rect(x, top, x + (page != nullptr ? TabWidthOf(page) : 0), top + ScaledTabHeight());
}

TRect TQVPageControl::TabsButtonRect() const {
    const int size = ScaleForDpi(16);
    const int h = ScaledTabHeight();
    int left = width() - ScaleForDpi(4);
    if ((options_ & pgTabsPopup) != 0) left -= size;
    const int rowTop = tabPosition_ == TTabPosition::tpTop ? 0 : height() - h - 1;
    return Bounds(left, rowTop + h / 2 - ScaleForDpi(8), size, size);
}

TRect TQVPageControl::CloseButtonRect() const {
    // Left and Right both at -1 mean there is no active tab rectangle; it is returned unchanged
    // and, being empty, no point hits it.
    if (activeTabRect_.Left == -1 && activeTabRect_.Right == -1) return activeTabRect_;
    const int size = ScaleForDpi(16);
    // Centres the button on the tab's height: for a tab 24 pixels high at 96 dpi, 12 - 8 puts it 4
    // pixels below the tab's top.
    const int top = activeTabRect_.Top + static_cast<int>(std::lrint(activeTabRect_.Height() * 0.5 - size * 0.5));
    return Bounds(activeTabRect_.Right - ScaleForDpi(20), top, size, size);
}

// The tab row takes its height plus one pixel, and the border one pixel at the edges. A 300 by 150
// control with a 24 pixel row on top leaves 1 to 299 across and 25 to 149 down; the row's extra
// pixel serves as the upper edge there, so Top is not moved again.
TRect TQVPageControl::PageAreaRect() const {
    TRect r = Rect(0, 0, width(), height());
    const int h = ScaledTabHeight();
    if (showTabs_) {
        if (tabPosition_ == TTabPosition::tpTop)
            r.Top += h + 1;
        else
            r.Bottom -= h + 1;
    }
    if ((options_ & pgHideBorder) == 0) {
        r.Left += 1;
        r.Right -= 1;
        r.Bottom -= 1;
        if (tabPosition_ == TTabPosition::tpBottom || !showTabs_) r.Top += 1;
    }
    return r;
}

void TQVPageControl::AlignPages() {
    const QRect area = ToQRect(PageAreaRect());
    for (TQVTabSheet* page : pages_)
        if (page->geometry() != area) page->setGeometry(area);
}

bool TQVPageControl::HasCloseButton() const {
    // The first page never gets a close button, nor does a single one.
    return (options_ & pgTabCloseButton) != 0 && GetPageCount() > 1 && activePageIndex_ > 0 && activePage_ != nullptr;
}

int TQVPageControl::PartAtPos(int x, int y) const {
    return (options_ & pgTabsPopup) != 0 && Contains(TabsButtonRect(), QPoint(x, y)) ? 1 : 0;
}

TQVTabSheet* TQVPageControl::PageAtPos(int x, int y) const {
    if (!showTabs_) return nullptr;
    const int h = ScaledTabHeight();
    const int top = RowTop();
    const int x0 = ScaleForDpi(indent_) + ScaleForDpi(slantIndent_);
    const int areaRight = TabAreaRight();
    if (y < top || y >= top + h || x < x0 || x >= areaRight) return nullptr;
    const int overlap = TabOverlap();
    int left = x0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        TQVTabSheet* page = pages_[i];
        if (!IsTabShown(page)) continue;
        const int w = TabWidthOf(page);
        const TRect r = Rect(left, top, left + w, top + h);
        // A tab that does not fit completely cannot be hit, and neither can those after it.
        if (r.Right > areaRight) return nullptr;
        if (Contains(r, QPoint(x, y))) {
            // The corner this tab shares with the active tab after it
            // belongs to the active tab, which is drawn over it.
            TQVTabSheet* next = nullptr;
            for (size_t j = i + 1; j < pages_.size() && next == nullptr; ++j)
                if (IsTabShown(pages_[j])) next = pages_[j];
            if (next != nullptr && next == activePage_) {
                // The walk meets the left of two overlapping tabs first, so their shared corner is
                // split along a diagonal. In a top row with overlap 2 and a tab ending at x 60 and
                // y 24, the point (59, 22) gives 1 + 0 and goes to the active tab, while (58, 22)
                // gives 0 and stays with this one.
                const int dx = x + overlap - r.Right;
                const int dy = tabPosition_ == TTabPosition::tpTop ? y - (r.Bottom - overlap) : overlap - (y - top);
                if (dx + dy >= overlap - 1) return activePage_;
            }
            return page;
        }
        left += w - overlap;
    }
    return nullptr;
}

// Natural widths first; tabs wider than their share of the row are cut to
// it; then all shrink evenly for at most 100 rounds. No step makes a tab
// narrower than the minimum, however small the row: tabs that still do not
// fit lie beyond it. Only changed widths are assigned, so a fitted row stays
// put.
void TQVPageControl::AutoFitTabs() {
    const int count = GetPageCount();
    if (count == 0) return;
    std::vector<int> widths(pages_.size(), 0);
    auto shown = [this](size_t i) { return IsTabShown(pages_[i]); };
    auto natural = [this](size_t i) {
        TQVTabSheet* page = pages_[i];
        const int fixed = page->tabWidth_;
        // TabWidthOf would return the width stored by an earlier fit, so the field is cleared for
        // the measurement and put back afterwards, directly and without SetTabWidth.
        page->tabWidth_ = 0;
        const int width = TabWidthOf(page);
        page->tabWidth_ = fixed;
        return width;
    };
    // A width of 0 stands for the natural width, as TabWidth does.
    auto effective = [&](size_t i) { return widths[i] != 0 ? widths[i] : natural(i); };
    auto sum = [&] {
        int total = 0;
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i]->TabVisible()) total += effective(i);
        return total;
    };
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->TabVisible()) widths[i] = natural(i);
    int total = sum();
    const int available = TabAreaRight();
    const int share = available / count;
    const int minimum = ScaleForDpi(kMinFittedTabWidth);
    if (total > available) {
        // Four tabs of 60, 100, 100 and 90 in a row of 284 have a share of 71, so the wide ones
        // are cut to 70 and the row comes to 270. The 60 keeps its natural width.
        const int cut = std::max(share - 1, minimum);
        for (size_t i = 0; i < pages_.size(); ++i)
            if (shown(i) && effective(i) > cut) widths[i] = cut;
        total = sum();
    }
    for (int round = 0; round < 100 && total > available; ++round) {
        const int d = (total - available) / count;
        if (d > 0) {
            for (size_t i = 0; i < pages_.size(); ++i) {
                if (!shown(i)) continue;
                const int w = effective(i);
                // A tab already at or below the minimum keeps its width, and a wider one stops
                // there. With a minimum of 40 and d = 30, a width of 60 becomes 40 and one of 30
                // stays 30.
                widths[i] = std::max(w - d, std::min(w, minimum));
            }
        }
        total = sum();
    }
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->TabVisible()) pages_[i]->SetTabWidth(widths[i]);
}

// ---- Mouse ----

void TQVPageControl::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    MouseDown(event->position().toPoint(), event->button(), false);
}

// The second press of a double click changes no page.
void TQVPageControl::mouseDoubleClickEvent(QMouseEvent* event) {
    MouseDown(event->position().toPoint(), event->button(), true);
}

void TQVPageControl::MouseDown(const QPoint& at, Qt::MouseButton button, bool doubleClick) {
    setFocus(Qt::MouseFocusReason);
    TQVTabSheet* page = PageAtPos(at.x(), at.y());
    // Taken before the activation, so the click that brings a tab to the front cannot also press
    // the close button appearing on it. Closing needs the left button; activation accepts any.
    const bool wasActive = page != nullptr && page == activePage_;
    if (page != nullptr && !doubleClick && !wasActive) SetActivePage(page);
    mouseDownPage_ = page;
    if (HasCloseButton() && button == Qt::LeftButton && wasActive && Contains(CloseButtonRect(), at))
        SetCloseButtonState(closeButtonState_ | kCloseButtonPressed);
    mouseDownPart_ = PartAtPos(at.x(), at.y());
}

void TQVPageControl::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    // The setters return early when nothing changed, so moving within one tab causes no repaint.
    SetHotPart(PartAtPos(at.x(), at.y()));
    SetHotPage(PageAtPos(at.x(), at.y()));
    if (HasCloseButton()) {
        if (Contains(CloseButtonRect(), at))
            SetCloseButtonState(closeButtonState_ | kCloseButtonHot);
        else
            SetCloseButtonState(closeButtonState_ & ~kCloseButtonHot);
    }
}

void TQVPageControl::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (mouseDownPart_ != 0 && PartAtPos(at.x(), at.y()) == 1) {
        ShowTabsPopup();
        // The menu has run its own event loop meanwhile, and the pointer may have left the button
        // without a move event arriving here; its present position decides whether the button
        // stays lit.
        const QPoint cursor = mapFromGlobal(QCursor::pos());
        if (!Contains(TabsButtonRect(), cursor)) SetHotPart(0);
    }
    // A click counts when press and release fall on the same tab. PageRemoved clears
    // mouseDownPage_, so a page that left in between is not reported.
    if (mouseDownPage_ != nullptr && PageAtPos(at.x(), at.y()) == mouseDownPage_ && OnTabClick)
        OnTabClick(this, IndexOfPage(mouseDownPage_));
    // The page is closed by the request's handler, once the mouse handling
    // is over.
    if ((closeButtonState_ & kCloseButtonPressed) != 0 && HasCloseButton() && Contains(CloseButtonRect(), at))
        QCoreApplication::postEvent(this, new TPageCloseRequest(activePageIndex_));
    // Cleared wherever the button was released, so letting go outside the close button cancels the
    // closing.
    SetCloseButtonState(closeButtonState_ & ~kCloseButtonPressed);
    mouseDownPart_ = 0;
    mouseDownPage_ = nullptr;
}

void TQVPageControl::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    SetHotPage(nullptr);
    SetHotPart(0);
    // The pressed bit goes too, so a release after leaving closes no page.
    SetCloseButtonState(closeButtonState_ & ~(kCloseButtonHot | kCloseButtonPressed));
}

bool TQVPageControl::event(QEvent* event) {
    if (event->type() == kPageCloseRequest) {
        // The index is the one active at the release of the mouse. The control itself removes
        // nothing: without a handler the page stays.
        if (OnPageClose) OnPageClose(this, static_cast<TPageCloseRequest*>(event)->PageIndex);
        return true;
    }
    return QWidget::event(event);
}

void TQVPageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignPages();
    // The row's room changed: the next paint fits the tabs to it.
    if (autoFitTabs_ && event->size().width() != event->oldSize().width()) tabsDirty_ = true;
    if (tabPosition_ == TTabPosition::tpBottom && height() != lastClientHeight_) {
        // The tab row moves with the bottom edge.
        const int h = ScaledTabHeight();
        // Both the old and the new place of the row are repainted. Growing from 150 to 200 with a
        // row of 24 repaints 124 to 150 and 174 to 200.
        update(0, lastClientHeight_ - h - 2, width(), h + 2);
        update(0, height() - h - 2, width(), h + 2);
        lastClientHeight_ = height();
    }
}

void TQVPageControl::SetHotPage(TQVTabSheet* page) {
    if (page == hotPage_) return;
    // The old and the new tab are both repainted; null is harmless here, since InvalidateTab finds
    // no index for it.
    InvalidateTab(hotPage_);
    hotPage_ = page;
    InvalidateTab(hotPage_);
}

void TQVPageControl::SetHotPart(int part) {
    if (part == hotPart_) return;
    hotPart_ = part;
    update(ToQRect(TabsButtonRect()));
}

void TQVPageControl::SetCloseButtonState(unsigned state) {
    if (state == closeButtonState_) return;
    closeButtonState_ = state;
    if ((options_ & pgTabCloseButton) != 0) update(ToQRect(CloseButtonRect()).adjusted(-2, -2, 2, 2));
}

// The tab one pixel taller and widened by its slanted sides.
void TQVPageControl::InvalidateTab(const TQVTabSheet* page) {
    const int index = IndexOfPage(page);
    if (index < 0) return;
    const TRect r = TabRect(index);
    const int h = ScaledTabHeight();
    update(QRect(r.Left - h, r.Top, r.Width() + 2 * h, h + 1));
}

void TQVPageControl::ShowTabsPopup() {
    const TRect button = TabsButtonRect();
    const QPoint at = mapToGlobal(QPoint(button.Left, button.Bottom));
    if ((options_ & pgCustomTabsPopup) != 0) {
        // The handler receives the lower left corner of the button in screen coordinates, and the
        // built-in menu is not touched.
        if (OnCustomTabsPopup) OnCustomTabsPopup(this, at.x(), at.y());
        return;
    }
    QMenu* menu = tabsPopupMenu_.get();
    // The menu is rebuilt at each opening, so it follows the current captions, order and
    // visibility. Clearing it deletes the old items together with their connections.
    menu->clear();
    for (int i = 0; i < GetPageCount(); ++i) {
        const TQVTabSheet* page = pages_[static_cast<size_t>(i)];
        if (!IsTabShown(page)) continue;
        QAction* item = menu->addAction(QString::fromStdString(page->Caption()));
        // The item carries the index in the page list, which differs from its position in the menu
        // once a tab before it is hidden.
        item->setData(i);
        if (images_ != nullptr && page->ImageIndex() >= 0 && page->ImageIndex() < images_->Count())
            item->setIcon(
                QIcon(QPixmap::fromImage(images_->GetBitmap(page->ImageIndex(), images_->Width(), images_->Height()))));
        connect(item, &QAction::triggered, this, [this, item] { SetActivePageIndex(item->data().toInt()); });
    }
    // Blocks until the menu closes; mouseReleaseEvent relies on this when it looks at the pointer
    // afterwards.
    menu->exec(at);
}
