/*
 * Extends Qt's tool button with a menu that follows the click and with drawing on top of the
 * style's face. Both event() and Click() go through RunThenPopup, which learns from clickSeen_
 * whether the clicked signal fired meanwhile and only then opens the menu. The setters store a
 * value and ask for a repaint; paintEvent does the rest, including the automatic width and the
 * layout of the next controls.
 */
#include "controls/qv_speed_button.h"

#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "controls/button_faces.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/text_drawing.h"

namespace {

constexpr TColor kCheckedFrame = 0xD77800;

}  // namespace

// popup() returns at once, so the caller goes on while the menu is open. For an owner of 100 × 25
// at 96 dpi the menu opens at (0, 25), or with onRight at (85, 12).
void PopupButtonMenu(QWidget* owner, QMenu* menu, bool onRight) {
    if (owner == nullptr || menu == nullptr) return;
    const QPoint at =
        onRight ? QPoint(owner->width() - ScaleForDpi(15), owner->height() / 2) : QPoint(0, owner->height());
    menu->popup(owner->mapToGlobal(at));
}

TQVSpeedButton::TQVSpeedButton(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    resize(width(), 25);
    // Connected first, so it only notes the click; the menu follows after
    // every OnClick handler has run.
    connect(this, &QAbstractButton::clicked, this, [this] { clickSeen_ = true; });
}

void TQVSpeedButton::SetCaption(const QString& caption) {
    setText(caption);
    update();
}

void TQVSpeedButton::SetImages(TImageList* images) {
    if (images_ != images) {
        // Without this the former list would go on refreshing the icon. Before the first list the
        // connection is empty and disconnecting it does nothing.
        disconnect(imagesChanged_);
        images_ = images;
        if (images != nullptr) imagesChanged_ = connect(images, &TImageList::changed, this, [this] { UpdateIcon(); });
    }
    UpdateIcon();
}

void TQVSpeedButton::SetImageIndex(int index) {
    imageIndex_ = index;
    UpdateIcon();
}

void TQVSpeedButton::UpdateIcon() {
    setIcon(ImageListIcon(images_, imageIndex_));
    // The centred painting reads iconSize() back as the image's size, so it has to follow the
    // list.
    if (images_ != nullptr) setIconSize(QSize(images_->Width(), images_->Height()));
    update();
}

bool TQVSpeedButton::HasImage() const { return images_ != nullptr && imageIndex_ != -1; }

void TQVSpeedButton::SetMyShowDropDown(bool on) {
    showDropDown_ = on;
    update();
}

void TQVSpeedButton::SetMyPopupOnClick(bool on) {
    popupOnClick_ = on;
    update();
}

void TQVSpeedButton::SetMyAutoSize(bool on) {
    autoSize_ = on;
    update();
}

void TQVSpeedButton::SetMyChecked(bool on) {
    checked_ = on;
    update();
}

void TQVSpeedButton::SetMyPopupOnRight(bool on) {
    popupOnRight_ = on;
    update();
}

template <typename Action>
void TQVSpeedButton::RunThenPopup(Action action) {
    // A click inside a nested event loop (an OnClick showing a dialog) keeps
    // the outer event's note.
    const bool outer = clickSeen_;
    clickSeen_ = false;
    // A click handler may delete the button; after that no member may be touched, not even to
    // restore the note.
    QPointer<TQVSpeedButton> alive(this);
    action();
    if (alive == nullptr) return;
    const bool clicked = clickSeen_;
    // Restored before the menu opens, so a Click() made from within another event serves its own
    // menu and leaves the outer note as it was.
    clickSeen_ = outer;
    if (clicked && popupOnClick_ && popupMenu_ != nullptr) PopupButtonMenu(this, popupMenu_, popupOnRight_);
}

void TQVSpeedButton::Click() {
    // click() does nothing on a disabled button, so no note is taken and no menu appears.
    RunThenPopup([this] { click(); });
}

bool TQVSpeedButton::event(QEvent* event) {
    bool result = false;
    RunThenPopup([&] { result = QToolButton::event(event); });
    return result;
}

void TQVSpeedButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    hot_ = true;
    update();
}

void TQVSpeedButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    hot_ = false;
    update();
}

void TQVSpeedButton::mousePressEvent(QMouseEvent* event) {
    QToolButton::mousePressEvent(event);
    pressed_ = true;
    update();
}

void TQVSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    QToolButton::mouseReleaseEvent(event);
    pressed_ = false;
    update();
}

void TQVSpeedButton::PaintFaceImageAndCaption() {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    const QIcon image = option.icon;
    // Emptied after copying, so the style draws only the face; image and caption are placed by
    // hand below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const unsigned flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    TCanvas measuring = TCanvas::Measuring(this);
    measuring.Font = FromQFont(font());
    const int captionWidth = GetCaptionTextWidth(measuring, caption.toStdString());
    const QSize imageSize = iconSize();
    // A button 100 wide with a 16-pixel image and a caption of 40 at 96 dpi starts the image at 20
    // and the caption at 40. Content wider than the button gives a negative start and is cut at
    // both sides.
    int left = (width() - (imageSize.width() + ScaleForDpi(4) + captionWidth)) / 2;
    int top = 0;
    // Image and caption shift together, as the style would move them on a pressed or checked
    // button.
    if ((option.state & (QStyle::State_Sunken | QStyle::State_On)) != 0) {
        left += style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this);
        top += style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this);
    }
    const QPixmap pixmap = image.pixmap(imageSize, devicePixelRatio(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.drawPixmap(left, top + (height() - imageSize.height()) / 2, pixmap);
    const QRect captionRect(left + imageSize.width() + ScaleForDpi(4), top, captionWidth, height());
    style()->drawItemText(&painter, captionRect, static_cast<int>(flags), palette(), isEnabled(), caption,
                          QPalette::ButtonText);
}

void TQVSpeedButton::paintEvent(QPaintEvent* event) {
    // The tool button's style puts an image and a caption at the left edge;
    // the speed button this stands for centres them together.
    if (HasImage() && !text().isEmpty())
        PaintFaceImageAndCaption();
    else
        QToolButton::paintEvent(event);
    // A widget takes one active painter at a time, so this one is opened only after the face's
    // painter has ended.
    QPainter painter(this);
    TCanvas canvas(&painter, rect());
    const TRect client = Rect(0, 0, width(), height());
    if (showDropDown_) DrawDropDownArrow(canvas, client, isEnabled(), !text().isEmpty() || HasImage());

    if (autoSize_) {
        canvas.Font = FromQFont(font());
        const int imageWidth = HasImage() ? images_->Width() : 0;
        // At 96 dpi a caption of 40 gives 32 + 40 = 72 without an image; a 16-pixel image adds 48
        // for 120, and the arrow another 12.
        int w = 2 * (HasImage() ? imageWidth : ScaleForDpi(16)) + GetCaptionTextWidth(canvas, Caption().toStdString());
        if (HasImage()) w += 2 * (ScaleForDpi(8) + imageWidth);
        if (showDropDown_) w += ScaleForDpi(12);
        // The width does not depend on the current one, so the repaint caused by resizing finds it
        // equal and the cycle stops.
        if (width() != w) resize(w, height());
    }

    if (checked_) {
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Color = kCheckedFrame;
        canvas.Pen.Width = 3;
        // Two pixels in from the edge, so that the pen of width 3 stays inside the button.
        canvas.MoveTo(client.Left + 2, client.Top + 2);
        canvas.LineTo(client.Right - 3, client.Top + 2);
        canvas.LineTo(client.Right - 3, client.Bottom - 3);
        canvas.LineTo(client.Left + 2, client.Bottom - 3);
        canvas.LineTo(client.Left + 2, client.Top + 2);
    }
    // Kept after the automatic width, so that geometry() already holds the new size.
    LayoutNextControls(IsOwnEnabled(this), false, geometry(), false, NextControls());
}
