/*
 * Replaces a form's native title bar and border with drawn ones. The styler makes the form
 * frameless, and Loaded then builds an outer panel for the resizable edge, a caption bar with
 * three buttons, and an inner panel that takes over the form's controls. Afterwards mouse input
 * drives everything: the caption moves, maximizes, minimizes and closes the form, while the outer
 * panel resizes it and sets the cursor. Both ask the styler for the current options, so the
 * options also act after the frame is built. Loaded has to run after the form's controls exist,
 * because only the children present at that moment are moved.
 */
#include "controls/qv_form_styler.h"

#include <algorithm>
#include <vector>

#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "controls/align.h"
#include "controls/form_placement.h"
#include "controls/main_form.h"
#include "controls/qv_tool_button.h"
#include "foundation/screen_cursor.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/text_drawing.h"

namespace {

// Designed at 96 ppi; the bar and its buttons grow with the density, as the
// title's place in the bar does.
constexpr int kCaptionHeight = 26;
constexpr int kButtonWidth = 36;
constexpr int kFrameBorderWidth = 3;
// Room the frame's lines take besides the border widths.
constexpr int kFrameExtra = 8;
// Where the inner panel waits while the placeholder stands in for it.
constexpr int kParkedPosition = -10000;

void SetWidgetColor(QWidget* widget, TColor color) {
    // Caption buttons that draw no face show this colour through.
    widget->setProperty("Color", QVariant::fromValue(color));
}

}  // namespace

// ---------------------------------------------------------------------------

TQVFormInnerPanel::TQVFormInnerPanel(QWidget* parent) : TPanel(parent) {}

// ---------------------------------------------------------------------------

TQVFormCaption::TQVFormCaption(QWidget* form, QWidget* parent) : QWidget(parent), m_Form(form) {
    SetWidgetColor(this, kFormFrameColor);
    // Each button gets the setter that selects its kind and the handler for its click as member
    // pointers, so the three differ in nothing else.
    auto makeButton = [this](void (TQVToolButton::*flag)(bool), void (TQVFormCaption::*click)()) {
        auto* button = new TQVToolButton(this);
        button->SetMyTheme(TQVToolButtonTheme::tbtFormTitleBar);
        button->resize(ScaleForDpi(kButtonWidth), button->height());
        (button->*flag)(true);
        connect(button, &QAbstractButton::clicked, this, click);
        return button;
    };
    closeButton_ = makeButton(&TQVToolButton::SetMyCloseButton, &TQVFormCaption::btnCloseClick);
    maximizeButton_ = makeButton(&TQVToolButton::SetMyMaximizeButton, &TQVFormCaption::btnMaximizeClick);
    minimizeButton_ = makeButton(&TQVToolButton::SetMyMinimizeButton, &TQVFormCaption::btnMinimizeClick);
    ArrangeButtons();
}

// Positions go from right to left before the alignment is set: in a bar 400 wide with buttons 36
// wide they land at 364, 328 and 292. Also called after a resize drag, which had taken the buttons
// out of alignment.
void TQVFormCaption::ArrangeButtons() {
    closeButton_->move(width() - closeButton_->width(), closeButton_->y());
    maximizeButton_->move(closeButton_->x() - maximizeButton_->width(), maximizeButton_->y());
    minimizeButton_->move(maximizeButton_->x() - minimizeButton_->width(), minimizeButton_->y());
    for (TQVToolButton* button : {closeButton_, maximizeButton_, minimizeButton_}) SetAlign(button, TAlign::alRight);
}

bool TQVFormCaption::CanMaximize() const {
    // isHidden() reads the button's own flag, so a form that is not showing yet does not make the
    // answer false.
    return m_QVFormStyler != nullptr && m_QVFormStyler->btn_Maximize() && !maximizeButton_->isHidden() &&
           maximizeButton_->isEnabled();
}

// Maximizing here is only a change of geometry, remembered in maximized_; the window state stays
// normal. The old bounds are saved on the way up and used on the way back, and moving the form in
// between does not clear the flag.
void TQVFormCaption::ToggleMaximize() {
    if (m_Form == nullptr || !CanMaximize()) return;
    if (!maximized_) {
        maximized_ = true;
        savedLeft_ = m_Form->x();
        savedTop_ = m_Form->y();
        savedClientWidth_ = m_Form->width();
        savedClientHeight_ = m_Form->height();
        const QRect area = FormWorkArea(m_Form);
        m_Form->setGeometry(LimitToScreenWidth(area.left()), LimitToScreenHeight(area.top()), ClampWidth(area.width()),
                            ClampHeight(area.height()));
        return;
    }
    maximized_ = false;
    m_Form->setGeometry(LimitToScreenWidth(savedLeft_), LimitToScreenHeight(savedTop_), ClampWidth(savedClientWidth_),
                        ClampHeight(savedClientHeight_));
    // The saved bounds may no longer fit the screen, so they are checked again.
    FitFormToWorkArea(m_Form);
}

void TQVFormCaption::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    TCanvas canvas(&painter, rect(), kFormFrameColor);
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = kFormFrameColor;
    canvas.Font = FromQFont(font());
    if (m_Form != nullptr) {
        // Read at every paint: a new title needs no call.
        const std::string title = m_Form->windowTitle().toStdString();
        const int s26 = ScaleForDpi(kCaptionHeight);
        // The title is centred in the bar's height, then raised by 2 units: text 16 high gives (26
        // - 16) / 2 - 2 = 3 at 96 dpi. Room for three buttons is kept free even when some are
        // hidden, so in a bar 400 wide the text ends at 400 - 108 - 5 = 287.
        TRect r = Rect(ScaleForDpi(6), (s26 - canvas.TextHeight(title)) / 2 - ScaleForDpi(2),
                       width() - 3 * ScaleForDpi(kButtonWidth) - ScaleForDpi(5), s26 - 1);
        DrawTextSingleLine(canvas, title, r);
    }
    // Painting is finished before the button below is disabled, as that changes a child widget.
    canvas.EndPaint();
    // Only the program's main form may be minimized.
    if (m_QVFormStyler != nullptr && m_QVFormStyler->btn_Minimize() && minimizeButton_->isEnabled() &&
        m_Form != MainForm())
        minimizeButton_->setEnabled(false);
}

void TQVFormCaption::mousePressEvent(QMouseEvent* event) {
    if (m_Form == nullptr) return;
    dragging_ = true;
    // The distance from the form's corner to the pointer stays fixed during the drag, so the form
    // does not jump to the pointer.
    dragOffset_ = event->globalPosition().toPoint() - m_Form->pos();
}

void TQVFormCaption::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || m_Form == nullptr) return;
    m_Form->move(event->globalPosition().toPoint() - dragOffset_);
}

void TQVFormCaption::mouseReleaseEvent(QMouseEvent* /*event*/) {
    if (!dragging_ || m_Form == nullptr) return;
    dragging_ = false;
    // Back into the work area, the size first, then the edges.
    const QRect area = FormWorkArea(m_Form);
    // With the size cut down first, pulling in the right or bottom edge cannot push the left or
    // top edge out again. In an area from 0 to 1920, a form 800 wide dropped at 1300 would end at
    // 2100 and moves to 1120. Left plus width is used because QRect::right() is one pixel less.
    QRect g = m_Form->geometry();
    if (g.width() > area.width()) g.setWidth(area.width());
    if (g.height() > area.height()) g.setHeight(area.height());
    if (g.left() < area.left()) g.moveLeft(area.left());
    if (g.top() < area.top()) g.moveTop(area.top());
    if (g.left() + g.width() > area.left() + area.width()) g.moveLeft(area.left() + area.width() - g.width());
    if (g.top() + g.height() > area.top() + area.height()) g.moveTop(area.top() + area.height() - g.height());
    if (g != m_Form->geometry()) m_Form->setGeometry(g);
}

void TQVFormCaption::mouseDoubleClickEvent(QMouseEvent* /*event*/) {
    // The release that ends the double click then finds no drag and leaves the new geometry alone.
    dragging_ = false;
    if (CanMaximize()) ToggleMaximize();
}

void TQVFormCaption::btnCloseClick() {
    // close() sends a close event, so the form can still refuse.
    if (m_Form != nullptr) m_Form->close();
}

void TQVFormCaption::btnMaximizeClick() { ToggleMaximize(); }

void TQVFormCaption::btnMinimizeClick() {
    if (m_Form == nullptr || m_QVFormStyler == nullptr || !m_QVFormStyler->btn_Minimize()) return;
    if (minimizeButton_->isHidden() || !minimizeButton_->isEnabled() || m_Form != MainForm()) return;
    // Queued, so the form is minimized only after the button has finished handling its click.
    QMetaObject::invokeMethod(m_Form, &QWidget::showMinimized, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------

TQVFormOuterPanel::TQVFormOuterPanel(QWidget* form, TQVFormStyler* styler, QWidget* parent)
    : TPanel(parent), form_(form), styler_(styler) {
    // Without tracking, moves would arrive only while a button is held, and the resize cursor
    // would not appear on hovering.
    setMouseTracking(true);
    placeholder_ = new TPanel(this);
    placeholder_->SetBevelOuter(TBevelCut::bvNone);
    placeholder_->SetColor(kFormPlaceholderColor);
    placeholder_->hide();
}

// Entering the caption, the inner panel or the placeholder means the pointer has left the bare
// frame, so the resize cursor is dropped. The event is only observed and still reaches its widget.
bool TQVFormOuterPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) MouseLeft();
    return TPanel::eventFilter(watched, event);
}

// Sets the edge flags that a press and ResizeTo use later, along with the matching cursor. At 96
// dpi and 400 wide, x from 0 to 5 is the left edge and 395 to 400 the right. Corners set two flags
// and must be tested before the single edges, which would match there too.
void TQVFormOuterPanel::FollowHover(const QPoint& pos) {
    const int band = ScaleForDpi(5);
    const int x = pos.x();
    const int y = pos.y();
    edgeLeft_ = x >= 0 && x <= band;
    edgeTop_ = y >= 0 && y <= band;
    edgeRight_ = x >= width() - band && x <= width();
    edgeBottom_ = y >= height() - band && y <= height();
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edgeTop_ && edgeLeft_)
        shape = Qt::SizeFDiagCursor;
    else if (edgeTop_ && edgeRight_)
        shape = Qt::SizeBDiagCursor;
    else if (edgeBottom_ && edgeLeft_)
        shape = Qt::SizeBDiagCursor;
    else if (edgeBottom_ && edgeRight_)
        shape = Qt::SizeFDiagCursor;
    else if (edgeLeft_)
        shape = Qt::SizeHorCursor;
    else if (edgeTop_)
        shape = Qt::SizeVerCursor;
    else if (edgeBottom_)
        shape = Qt::SizeVerCursor;
    else if (edgeRight_)
        shape = Qt::SizeHorCursor;
    SetScreenCursor(shape);
}

void TQVFormOuterPanel::mousePressEvent(QMouseEvent* event) {
    if (resizing_ || styler_ == nullptr || !styler_->opt_Resizable()) return;
    // A press can come without a move to the same place before it.
    FollowHover(event->position().toPoint());
    resizing_ = edgeLeft_ || edgeTop_ || edgeRight_ || edgeBottom_;
    if (!resizing_) return;
    // The start point is kept in global coordinates, because the panel's own origin moves while
    // the left or top edge is dragged. The panel fills the form, so its size stands for the
    // form's.
    startX_ = event->globalPosition().toPoint().x();
    startY_ = event->globalPosition().toPoint().y();
    startClientWidth_ = width();
    startClientHeight_ = height();
    if (styler_->opt_ResizeRepaint()) return;
    // Only the frame follows the mouse; the content is laid out once at the
    // end.
    TQVFormInnerPanel* inner = styler_->InnerPanel();
    // The alignment must go first, or the next layout would pull the panel back from its parked
    // position.
    SetAlign(inner, TAlign::alNone);
    inner->move(kParkedPosition, kParkedPosition);
    placeholder_->show();
    SetAlign(placeholder_, TAlign::alClient);
    TQVFormCaption* caption = styler_->CaptionBar();
    // Remembered so that the release shows only the buttons that were showing before.
    closeVisible_ = !caption->CloseButton()->isHidden();
    minimizeVisible_ = !caption->MinimizeButton()->isHidden();
    maximizeVisible_ = !caption->MaximizeButton()->isHidden();
    for (TQVToolButton* button : {caption->CloseButton(), caption->MinimizeButton(), caption->MaximizeButton()}) {
        button->hide();
        SetAlign(button, TAlign::alNone);
    }
}

void TQVFormOuterPanel::mouseMoveEvent(QMouseEvent* event) {
    if (resizing_) {
        ResizeTo(event->globalPosition().toPoint());
        return;
    }
    if (styler_ != nullptr && styler_->opt_Resizable()) FollowHover(event->position().toPoint());
}

// Sizes are worked out from the values at the press, not from the previous move, so errors do not
// add up. Each edge changes one axis only, and a corner simply runs two of the blocks.
void TQVFormOuterPanel::ResizeTo(const QPoint& globalPos) {
    const int minWidth = ScaleForDpi(240);
    const int minHeight = ScaleForDpi(120);
    const int dx = globalPos.x() - startX_;
    const int dy = globalPos.y() - startY_;
    if (edgeLeft_) {
        int newWidth = startClientWidth_ - dx;
        int newLeft = globalPos.x();
        // Example at 96 dpi: a form 400 wide is grabbed exactly at its left edge, x 100, and
        // dragged to 300. The width would be 200, so 40 is taken off the left, giving 260 and
        // width 240, and the right edge is still at 500.
        if (newWidth < minWidth) {
            // The right edge stays where it is.
            newLeft -= minWidth - newWidth;
            newWidth = minWidth;
        }
        form_->setGeometry(newLeft, form_->y(), newWidth, form_->height());
    }
    if (edgeTop_) {
        int newHeight = startClientHeight_ - dy;
        int newTop = globalPos.y();
        // The same correction vertically, which keeps the bottom edge in place at the minimum
        // height.
        if (newHeight < minHeight) {
            newTop -= minHeight - newHeight;
            newHeight = minHeight;
        }
        form_->setGeometry(form_->x(), newTop, form_->width(), newHeight);
    }
    if (edgeRight_) form_->resize(std::max(startClientWidth_ + dx, minWidth), form_->height());
    if (edgeBottom_) form_->resize(form_->width(), std::max(startClientHeight_ + dy, minHeight));
}

// Undoes the steps of the press: buttons back, placeholder out, content in. A release without a
// resize in progress does nothing.
void TQVFormOuterPanel::mouseReleaseEvent(QMouseEvent* /*event*/) {
    if (!resizing_) return;
    if (styler_ != nullptr && !styler_->opt_ResizeRepaint()) {
        TQVFormInnerPanel* inner = styler_->InnerPanel();
        inner->update();
        TQVFormCaption* caption = styler_->CaptionBar();
        caption->CloseButton()->setVisible(closeVisible_);
        caption->MinimizeButton()->setVisible(minimizeVisible_);
        caption->MaximizeButton()->setVisible(maximizeVisible_);
        // The bar may have a new width by now, so the buttons need new positions as well as their
        // alignment.
        caption->ArrangeButtons();
        SetAlign(placeholder_, TAlign::alNone);
        placeholder_->hide();
        // Brought back from the parked position before the alignment fits it to the frame, so the
        // content is laid out once at the final size.
        inner->move(1, 1);
        SetAlign(inner, TAlign::alClient);
    }
    resizing_ = false;
    startX_ = -1;
    startY_ = -1;
    SetScreenCursor(Qt::ArrowCursor);
}

void TQVFormOuterPanel::leaveEvent(QEvent* event) {
    TPanel::leaveEvent(event);
    MouseLeft();
}

void TQVFormOuterPanel::MouseLeft() {
    // During a resize the pointer may run off the frame, and the resize cursor has to stay until
    // the release.
    if (!resizing_) SetScreenCursor(Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------

TQVFormStyler::TQVFormStyler(QWidget* form) : QObject(form), form_(form) {
    // Qt hides a window whose flags change while it is visible, so the styler belongs on a form
    // that is not showing yet.
    if (form_ != nullptr) form_->setWindowFlag(Qt::FramelessWindowHint, true);
}

// With its pointer cleared, the caption still draws the title, drags and closes the form, but
// refuses to maximize or minimize.
TQVFormStyler::~TQVFormStyler() {
    // The frame outlives a styler that is freed before its form.
    if (captionBar_ != nullptr) captionBar_->m_QVFormStyler = nullptr;
}

// Works once; a second call returns at the frameBuilt_ test, so neither the frame nor the added
// size is applied twice.
void TQVFormStyler::Loaded() {
    if (frameBuilt_ || form_ == nullptr) return;
    BuildFrame();
    MoveControlsToInnerPanel();
    // The frame is laid out once the controls are inside it, as the form's
    // own alignment waits for the end of its loading.
    SetAlign(outerPanel_, TAlign::alClient);
    SetAlign(captionBar_, TAlign::alTop);
    SetAlign(innerPanel_, TAlign::alClient);

    // The form grows by what the frame takes, so the controls keep the room they had. With a
    // border width of 3 this is 2 * 3 + 8 = 14: at 96 dpi a 400 by 300 form becomes 414 by 300 +
    // 26 + 14 = 340.
    const int frame = 2 * outerPanel_->BorderWidth() + kFrameExtra;
    form_->resize(form_->width() + frame, form_->height() + captionBar_->height() + frame);

    TQVToolButton* minimize = captionBar_->MinimizeButton();
    TQVToolButton* maximize = captionBar_->MaximizeButton();
    TQVToolButton* close = captionBar_->CloseButton();
    minimize->setEnabled(btnMinimize_);
    maximize->setEnabled(btnMaximize_);
    close->setEnabled(btnClose_);
    // A button that is shown but not allowed stays visible, disabled.
    const bool sizing = optResizable_ && (btnMinimize_ || btnMaximize_);
    // Minimize and maximize appear as a pair. If only minimizing is allowed, a resizable form
    // shows both with maximize disabled, while a form of fixed size shows neither.
    minimize->setVisible(sizing);
    maximize->setVisible(sizing);
    close->setVisible(btnClose_ || btnMinimize_ || btnMaximize_);
    innerPanel_->SetBorderStyle(optInnerBorder_ ? TBorderStyle::bsSingle : TBorderStyle::bsNone);
}

void TQVFormStyler::BuildFrame() {
    if (frameBuilt_) return;
    frameBuilt_ = true;

    outerPanel_ = new TQVFormOuterPanel(form_, this, form_);
    outerPanel_->SetBevelInner(TBevelCut::bvNone);
    outerPanel_->SetBevelOuter(TBevelCut::bvNone);
    outerPanel_->SetBorderStyle(TBorderStyle::bsSingle);
    outerPanel_->SetBorderWidth(kFrameBorderWidth);
    outerPanel_->SetColor(kFormFrameColor);
    outerPanel_->setGeometry(0, 0, form_->width(), form_->height());

    innerPanel_ = new TQVFormInnerPanel(outerPanel_);
    innerPanel_->SetBevelInner(TBevelCut::bvNone);
    innerPanel_->SetBevelOuter(TBevelCut::bvNone);
    innerPanel_->SetBorderWidth(1);
    // Takes the form's own background, so the moved controls stand on the same colour as before.
    innerPanel_->SetColor(QColorToColor(form_->palette().color(QPalette::Window)));
    innerPanel_->setGeometry(0, 0, form_->width(), form_->height());

    captionBar_ = new TQVFormCaption(form_, outerPanel_);
    captionBar_->m_QVFormStyler = this;
    captionBar_->resize(captionBar_->width(), ScaleForDpi(kCaptionHeight));

    // Moving onto these leaves the frame's own surface.
    captionBar_->installEventFilter(outerPanel_);
    innerPanel_->installEventFilter(outerPanel_);
    outerPanel_->Placeholder()->installEventFilter(outerPanel_);
}

// Collects the controls first and moves them afterwards, because setParent changes the very child
// list being walked. Windows such as dialogs owned by the form stay where they are.
void TQVFormStyler::MoveControlsToInnerPanel() {
    std::vector<QWidget*> controls;
    for (QObject* child : form_->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control->isWindow()) continue;
        if (control == outerPanel_ || control == innerPanel_ || control == captionBar_) continue;
        controls.push_back(control);
    }
    const QPoint offset = innerPanel_->pos();
    // Each setParent appends to the new parent's children, so walking backwards turns the order A,
    // B, C into C, B, A in the inner panel.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        QWidget* control = *it;
        // A new parent hides a control; one that was not hidden on purpose
        // shows again with its new parent.
        const bool hidden = control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
        control->move(control->pos() - offset);
        control->setParent(innerPanel_);
        // A child that has not been shown yet also reports isHidden(); the explicit attribute is
        // what tells a deliberate hide() apart.
        if (!hidden) control->show();
    }
}

// ---------------------------------------------------------------------------

void FitFormToWorkArea(QWidget* form) {
    // Measures against the primary screen and keeps 80 units free at the bottom.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (form == nullptr || screen == nullptr) return;
    const int screenWidth = screen->geometry().width();
    const int screenHeight = screen->geometry().height();
    QRect g = form->geometry();
    if (g.width() > ClampWidth(screenWidth)) g.setWidth(ClampWidth(screenWidth));
    if (g.height() > ClampHeight(screenHeight - ScaleForDpi(80)))
        g.setHeight(ClampHeight(screenHeight - ScaleForDpi(80)));
    // A form off the left or top comes back to 10 units inside the screen, not to its very edge.
    if (g.left() < 0) g.moveLeft(ScaleForDpi(10));
    if (g.top() < 0) g.moveTop(ScaleForDpi(10));
    // The far limits are applied last and so win over the step above. On a 1920 by 1080 screen at
    // 96 dpi, an 800 by 600 form may start at most at 1920 - 13 - 800 = 1107 and 1080 - 80 - 600 =
    // 400, before the limiting helpers.
    const int maxLeft = LimitToScreenWidth(screenWidth - ScaleForDpi(13) - g.width());
    if (g.left() > maxLeft) g.moveLeft(maxLeft);
    const int maxTop = LimitToScreenHeight(screenHeight - ScaleForDpi(80) - g.height());
    if (g.top() > maxTop) g.moveTop(maxTop);
    if (g != form->geometry()) form->setGeometry(g);
}
