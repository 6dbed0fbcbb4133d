/*
 * Lays out a row of child controls from left to right and paints the bar and its buttons, either
 * through handlers set from outside or in a plain fallback look. A change to a button's style,
 * image or caption goes through SizeChanged to the bar's MetricsChanged, because a new width moves
 * the controls to its right. MetricsChanged marks the layout as pending and runs ArrangeControls
 * at once, unless BeginUpdate holds it back. A pending layout is caught up in EndUpdate, in
 * Loaded, or when the bar is shown or painted.
 */
#include "controls/tool_bar.h"

#include <algorithm>

#include <QChildEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/text_drawing.h"

namespace {

// Points a control's canvas at the paint under way and back at nothing.
class TCanvasScope {
public:
    // The slot is held by reference and receives the address of a local canvas. Declare the scope
    // after that canvas, so that it is destroyed first and the slot is null again before the
    // canvas is gone.
    TCanvasScope(TCanvas*& slot, TCanvas& canvas) : slot_(slot) { slot_ = &canvas; }
    ~TCanvasScope() { slot_ = nullptr; }
    TCanvasScope(const TCanvasScope&) = delete;
    TCanvasScope& operator=(const TCanvasScope&) = delete;

private:
    TCanvas*& slot_;
};

bool IsDropStyle(TToolButtonStyle style) {
    return style == TToolButtonStyle::tbsDropDown || style == TToolButtonStyle::tbsButtonDrop;
}

}  // namespace

// False for nullptr and for widgets that are no TToolButton, as qobject_cast gives nullptr for
// both.
bool IsSeparatorButton(const QWidget* control) {
    const auto* button = qobject_cast<const TToolButton*>(control);
    return button != nullptr &&
           (button->Style() == TToolButtonStyle::tbsSeparator || button->Style() == TToolButtonStyle::tbsDivider);
}

// Measures the caption as DT_HIDEPREFIX draws it: a single & is dropped and the character after it
// kept. "&Open" is measured as "Open", "A && B" as "A & B", and an & at the very end is left out.
QSize MeasureButtonCaption(const TCanvas& canvas, const std::string& caption) {
    std::string shown;
    shown.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            shown += caption[i];
        } else if (i + 1 < caption.size()) {
            shown += caption[++i];
        }
    }
    return canvas.TextExtent(shown);
}

// ---------------------------------------------------------------- TToolButton

TToolButton::TToolButton(QWidget* parent) : QAbstractButton(parent) {
    // A check button's Down follows its checked state both ways.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        // SetDown stores down_ before it calls setChecked, so the signal it causes stops here.
        // After a user's click the values differ and down_ takes over the checked state.
        if (down_ == checked) return;
        down_ = checked;
        update();
    });
}

void TToolButton::SetStyle(TToolButtonStyle style) {
    if (style == style_) return;
    style_ = style;
    setCheckable(style == TToolButtonStyle::tbsCheck);
    // SetDown passes its value on only while the button is checkable, so a Down set before the
    // style became tbsCheck is carried over here.
    if (isCheckable()) setChecked(down_);
    SizeChanged();
}

void TToolButton::SetImageIndex(int index) {
    if (index == imageIndex_) return;
    imageIndex_ = index;
    SizeChanged();
}

void TToolButton::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    SizeChanged();
}

void TToolButton::SetShowCaption(bool show) {
    if (show == showCaption_) return;
    showCaption_ = show;
    SizeChanged();
}

void TToolButton::SetDown(bool down) {
    if (down == down_) return;
    down_ = down;
    if (isCheckable()) setChecked(down);
    update();
}

void TToolButton::SetDropdownMenu(QMenu* menu) { dropdownMenu_ = menu; }

TToolBar* TToolButton::ToolBar() const { return qobject_cast<TToolBar*>(parentWidget()); }

// Gives 1 to 8: normal, hot, pressed, disabled, then the same four again with Down set. Disabled
// wins over pressed and pressed over hot; a hot button that is down gives 1 + 1 + 4 = 6.
int TToolButton::StateNumber() const {
    const int state = !isEnabled() ? 3 : isDown() ? 2 : hot_ ? 1 : 0;
    return 1 + state + (down_ ? 4 : 0);
}

// The x where the arrow part begins. A button 60 wide with an arrow of 14 gives 46; other styles
// give the full width, which leaves no arrow part.
int TToolButton::ArrowLeft() const {
    if (!IsDropStyle(style_)) return width();
    const TToolBar* bar = ToolBar();
    int arrow = ScaleForDpi(14);
    if (bar != nullptr) arrow = style_ == TToolButtonStyle::tbsDropDown ? bar->DropDownWidth() : bar->ButtonDropWidth();
    return width() - arrow;
}

void TToolButton::SizeChanged() {
    if (TToolBar* bar = ToolBar()) bar->MetricsChanged();
    update();
}

void TToolButton::paintEvent(QPaintEvent*) {
    if (width() == 0 || height() == 0) return;
    QPainter painter(this);
    TCanvas canvas(&painter, rect());
    const TCanvasScope scope(canvas_, canvas);
    const TToolBar* bar = ToolBar();
    if (bar != nullptr && bar->OnPaintButton())
        bar->OnPaintButton()(this, StateNumber());
    else
        PaintPlain(canvas);
}

// Without a skin: the caption in the middle, greyed when disabled.
void TToolButton::PaintPlain(TCanvas& canvas) {
    if (IsSeparatorButton(this) || caption_.empty()) return;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Color = isEnabled() ? clWindowText : clGrayText;
    TRect r = Rect(0, 0, width(), height());
    DrawTextOnCanvas(canvas, caption_, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_HIDEPREFIX);
}

void TToolButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TToolButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// A left press on the arrow part opens the menu below the button and skips the base class, so the
// button is not pressed and emits no click. Without a menu, the arrow part acts like the rest of
// the button.
void TToolButton::mousePressEvent(QMouseEvent* event) {
    if (IsDropStyle(style_) && dropdownMenu_ != nullptr && event->button() == Qt::LeftButton &&
        event->position().x() >= ArrowLeft()) {
        event->accept();
        dropdownMenu_->popup(mapToGlobal(QPoint(0, height())));
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

// ------------------------------------------------------------------- TToolBar

TToolBar::TToolBar(QWidget* parent)
    : QWidget(parent),
      buttonHeight_(ScaleForDpi(22)),
      buttonWidth_(ScaleForDpi(23)),
      dropDownWidth_(ScaleForDpi(14)),
      buttonDropWidth_(ScaleForDpi(14)) {
    // The fixed policy makes a layout take the height from sizeHint, which is why the setters that
    // change that height call updateGeometry.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TToolBar::~TToolBar() { disconnect(imagesChanged_); }

void TToolBar::Loaded() {
    if (arrangePending_) ArrangeControls();
}

void TToolBar::SetImages(TImageList* images) {
    if (images == images_) return;
    // Without this, changes in the former list would still lay out the bar again.
    disconnect(imagesChanged_);
    images_ = images;
    if (images != nullptr) imagesChanged_ = connect(images, &TImageList::changed, this, [this] { MetricsChanged(); });
    MetricsChanged();
}

void TToolBar::SetButtonHeight(int height) {
    if (height == buttonHeight_) return;
    buttonHeight_ = height;
    updateGeometry();
    MetricsChanged();
}

void TToolBar::SetButtonWidth(int width) {
    if (width == buttonWidth_) return;
    buttonWidth_ = width;
    MetricsChanged();
}

void TToolBar::SetShowCaptions(bool show) {
    if (show == showCaptions_) return;
    showCaptions_ = show;
    MetricsChanged();
}

void TToolBar::SetList(bool list) {
    if (list == list_) return;
    list_ = list;
    MetricsChanged();
}

void TToolBar::SetEdgeBorders(TEdgeBorders borders) {
    if (borders == edgeBorders_) return;
    edgeBorders_ = borders;
    updateGeometry();
    MetricsChanged();
}

void TToolBar::SetIndent(int indent) {
    if (indent == indent_) return;
    indent_ = indent;
    MetricsChanged();
}

void TToolBar::SetDropDownWidth(int width) {
    if (width == dropDownWidth_) return;
    dropDownWidth_ = width;
    MetricsChanged();
}

void TToolBar::SetButtonDropWidth(int width) {
    if (width == buttonDropWidth_) return;
    buttonDropWidth_ = width;
    MetricsChanged();
}

void TToolBar::SetHeight(int height) {
    // The present height alone is not enough: the minimum and maximum must match too, or a layout
    // could still resize the bar.
    if (height == this->height() && minimumHeight() == height && maximumHeight() == height) return;
    setFixedHeight(height);
}

void TToolBar::SetOnPaint(TToolBarPaintEvent handler) {
    onPaint_ = std::move(handler);
    update();
}

void TToolBar::SetOnPaintButton(TToolBarPaintButtonEvent handler) {
    onPaintButton_ = std::move(handler);
    update();
}

void TToolBar::BeginUpdate() {
    if (updateCount_++ == 0) setUpdatesEnabled(false);
}

void TToolBar::EndUpdate() {
    // Calls nest: after two BeginUpdate calls the first EndUpdate only counts down to 1, and the
    // second repaints and runs the pending layout. A surplus call is ignored.
    if (updateCount_ == 0 || --updateCount_ > 0) return;
    setUpdatesEnabled(true);
    if (arrangePending_) ArrangeControls();
    update();
}

int TToolBar::TopEdgeHeight() const { return (edgeBorders_ & ebTop) != 0 ? ScaleForDpi(2) : 0; }

// The button's own ShowCaption counts only in List mode; otherwise the bar's setting decides for
// captions that are not empty.
bool TToolBar::ShowsCaption(const TToolButton& button) const {
    return showCaptions_ && (!list_ || button.ShowCaption()) && !button.Caption().empty();
}

// Example with unscaled sizes, a button width of 23, a caption of 40 and an image of 16: List mode
// gives 16 + 2 + 40 + 12 = 70, otherwise 40 + 12 = 52. A drop-down arrow of 14 is added on top.
// Without a shown caption the button width is the base, whatever the image size.
int TToolBar::ButtonWidthFor(const TToolButton& button) const {
    if (IsSeparatorButton(&button)) return ScaleForDpi(8);
    int width = buttonWidth_;
    if (ShowsCaption(button)) {
        const int caption = MeasureButtonCaption(TCanvas::Measuring(&button), button.Caption()).width();
        int image = 0;
        if (images_ != nullptr && button.ImageIndex() >= 0) image = images_->Width();
        // Images stand left of the captions in List mode, above them else.
        const int content = list_ ? (image > 0 ? image + 2 : 0) + caption : std::max(image, caption);
        width = std::max(width, content + ScaleForDpi(12));
    }
    if (button.Style() == TToolButtonStyle::tbsDropDown) width += dropDownWidth_;
    if (button.Style() == TToolButtonStyle::tbsButtonDrop) width += buttonDropWidth_;
    return width;
}

void TToolBar::MetricsChanged() {
    arrangePending_ = true;
    if (updateCount_ == 0) ArrangeControls();
    update();
}

void TToolBar::ArrangeControls() {
    arrangePending_ = false;
    // Drops freed controls and those moved to another parent, so the loop below can use each entry
    // without a null check.
    std::erase_if(controls_, [this](const QPointer<QWidget>& c) { return c == nullptr || c->parentWidget() != this; });
    const int top = TopEdgeHeight();
    int x = indent_;
    for (const QPointer<QWidget>& control : controls_) {
        // Menus and dialogs made with the bar as parent are windows, no
        // controls of the row.
        if (control->isWindow()) continue;
        // Buttons are sized before the hidden check, so a hidden one already has its right width
        // when it is shown. Other controls keep the size they have.
        if (const auto* button = qobject_cast<const TToolButton*>(control.data())) {
            const QSize size(ButtonWidthFor(*button), buttonHeight_);
            if (control->size() != size) control->resize(size);
        }
        // isVisible would not do here: it is false for all children while the bar itself is not
        // shown yet.
        if (control->isHidden()) continue;
        // With an indent of 4 and widths of 23, 8 and 23, the controls land at x 4, 27 and 35.
        if (control->pos() != QPoint(x, top)) control->move(x, top);
        x += control->width();
    }
}

// The width comes from the positions of the last layout. The height for unscaled buttons of 22 is
// 23 without edges and 22 + 2 + 1 + 1 = 26 with both.
QSize TToolBar::sizeHint() const {
    int right = indent_;
    for (const QPointer<QWidget>& control : controls_)
        if (control != nullptr && !control->isWindow() && !control->isHidden())
            right = std::max(right, control->x() + control->width());
    const int height = buttonHeight_ + TopEdgeHeight() + ((edgeBorders_ & ebBottom) != 0 ? 1 : 0) + 1;
    return {right, height};
}

void TToolBar::paintEvent(QPaintEvent*) {
    // Catches controls added to a bar that is already visible, since childEvent only marks the
    // layout as pending.
    if (arrangePending_ && updateCount_ == 0) ArrangeControls();
    QPainter painter(this);
    TCanvas canvas(&painter, rect());
    const TCanvasScope scope(canvas_, canvas);
    if (onPaint_) {
        onPaint_(this);
        return;
    }
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(Rect(0, 0, width(), height()));
}

void TToolBar::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A child being added is not built yet: it is placed at the next
    // ArrangeControls, once its size is known.
    if (event->added() && event->child()->isWidgetType()) {
        controls_.emplace_back(static_cast<QWidget*>(event->child()));
        arrangePending_ = true;
    } else if (event->removed()) {
        // Only addresses are compared, because a child that is being destroyed is no longer a
        // complete widget at this point.
        std::erase_if(controls_,
                      [event](const QPointer<QWidget>& c) { return c == nullptr || c.data() == event->child(); });
    }
}

void TToolBar::showEvent(QShowEvent* event) {
    if (arrangePending_ && updateCount_ == 0) ArrangeControls();
    QWidget::showEvent(event);
}
