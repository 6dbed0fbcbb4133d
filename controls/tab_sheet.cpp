/*
 * Implements one page of a page control: it registers itself on construction, takes itself out on
 * destruction and paints its own background. Caption, image, tab visibility and width are stored
 * here but shown by the page control, so their setters ask that control to repaint. A change in
 * stacking order is turned into a change of the active page.
 */
#include <QEvent>
#include <QPainter>

#include "controls/page_control.h"

TQVTabSheet::TQVTabSheet(QWidget* parent) : QWidget(parent) {
    if (auto* pageControl = qobject_cast<TQVPageControl*>(parent)) pageControl->InsertPage(this);
}

TQVTabSheet::~TQVTabSheet() {
    if (pageControl_ == nullptr) return;
    // Kept in a local, so that PageRemoved can be called whatever RemovePage does to the member.
    TQVPageControl* pageControl = pageControl_;
    pageControl->RemovePage(this);
    pageControl->PageRemoved(this);
}

void TQVTabSheet::SetCaption(const std::string& caption) {
    caption_ = caption;
    // The tabs are marked before the repaint is asked for, so that it works with the new caption.
    if (pageControl_ != nullptr) pageControl_->SetTabsDirtyForCaption();
    UpdatePageControl();
}

void TQVTabSheet::SetImageIndex(int index) {
    imageIndex_ = index;
    UpdatePageControl();
}

int TQVTabSheet::PageIndex() const { return pageControl_ != nullptr ? pageControl_->IndexOfPage(this) : -1; }

void TQVTabSheet::SetPageIndex(int index) {
    if (pageControl_ != nullptr) pageControl_->MovePage(this, index);
}

void TQVTabSheet::SetPageVisible(bool visible) {
    pageVisible_ = visible;
    // A page that is made visible without being the active one stays hidden until it is selected.
    setVisible(visible && pageControl_ != nullptr && pageControl_->ActivePage() == this);
    UpdatePageControl();
}

void TQVTabSheet::SetTabVisible(bool visible) {
    tabVisible_ = visible;
    UpdatePageControl();
}

void TQVTabSheet::SetTabWidth(int width) {
    // Fitting the tabs assigns every width on each pass: only a change
    // repaints.
    if (tabWidth_ == width) return;
    tabWidth_ = width;
    UpdatePageControl();
}

void TQVTabSheet::SetColor(TColor color) {
    color_ = color;
    update();
}

TColor TQVTabSheet::SheetColor() const {
    // One of these settings is enough to override the sheet's own colour.
    if (pageControl_ != nullptr && (pageControl_->aaa_ThemeUser() || pageControl_->aaa_ThemeXP() ||
                                    pageControl_->aaa_ThemeWindows() || pageControl_->myBackgroundWinColor()))
        return 0xF8F8F8;
    if (color_ == clNone || color_ == clDefault) return clBtnFace;
    return color_;
}

void TQVTabSheet::UpdatePageControl() {
    if (pageControl_ != nullptr) pageControl_->update();
}

void TQVTabSheet::DoHide() {
    if (OnHide) OnHide(this);
}

void TQVTabSheet::DoPaint() {
    if (OnPaint) OnPaint(this);
}

void TQVTabSheet::DoShow() {
    if (OnShow) OnShow(this);
}

bool TQVTabSheet::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ZOrderChange) ZOrderChanged();
    return handled;
}

// Raising a sheet selects it; sending the active sheet to the back selects
// the control that is now in front, when that is a page. The page control's
// own raising happens with Activating set.
void TQVTabSheet::ZOrderChanged() {
    // Selecting a page raises its sheet, which brings another order change here; the flag breaks
    // that circle.
    if (activating_ || pageControl_ == nullptr) return;
    QWidget* front = nullptr;
    QWidget* back = nullptr;
    // Qt keeps sibling widgets in stacking order, lowest first, so the first child widget is at
    // the back and the last in front. Child windows take no part.
    for (QObject* child : pageControl_->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow()) continue;
        if (back == nullptr) back = widget;
        front = widget;
    }
    // Tested first, because a lone child is front and back at once.
    if (front == this) {
        pageControl_->SetActivePageIndex(PageIndex());
    } else if (back == this && pageControl_->ActivePage() == this) {
        if (auto* sheet = qobject_cast<TQVTabSheet*>(front)) pageControl_->SetActivePageIndex(sheet->PageIndex());
    }
}

void TQVTabSheet::paintEvent(QPaintEvent* /*event*/) {
    if (pageControl_ == nullptr) return;
    if (color_ == clDefault) color_ = clBtnFace;
    {
        // This painter ends with the block: Qt allows one active painter on a widget, and the
        // OnPaint handler may open its own.
        QPainter painter(this);
        TCanvas canvas(&painter, rect());
        canvas.Brush.Color = SheetColor();
        canvas.FillRect(FromQRect(rect()));
    }
    DoPaint();
}
