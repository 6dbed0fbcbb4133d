/*
 * Adds a pop-up menu, image-list icons and automatic width to a push button. Click and event both
 * run through RunThenPopup, which learns from clickSeen_ whether a click happened and only then
 * opens the menu. Width and the chain of next controls are settled in paintEvent, so setters
 * merely ask for a repaint.
 */
#include "controls/qv_bit_btn.h"

#include <QMenu>
#include <QMouseEvent>

#include "controls/button_faces.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/text_drawing.h"

TQVBitBtn::TQVBitBtn(QWidget* parent) : QPushButton(parent) {
    // Connected first, so it only notes the click; the menu follows after
    // every OnClick handler has run.
    connect(this, &QAbstractButton::clicked, this, [this] { clickSeen_ = true; });
}

void TQVBitBtn::SetCaption(const QString& caption) {
    setText(caption);
    update();
}

void TQVBitBtn::SetImages(TImageList* images) {
    if (images_ != images) {
        // Otherwise changes in the previous list would still rebuild this button's icon.
        disconnect(imagesChanged_);
        images_ = images;
        if (images != nullptr) imagesChanged_ = connect(images, &TImageList::changed, this, [this] { UpdateIcon(); });
    }
    UpdateIcon();
}

void TQVBitBtn::SetImageIndex(int index) {
    imageIndex_ = index;
    UpdateIcon();
}

void TQVBitBtn::UpdateIcon() {
    setIcon(ImageListIcon(images_, imageIndex_));
    if (images_ != nullptr) setIconSize(QSize(images_->Width(), images_->Height()));
    update();
}

bool TQVBitBtn::HasImage() const { return images_ != nullptr && imageIndex_ != -1; }

void TQVBitBtn::SetMyAutoSize(bool on) {
    if (autoSize_ == on) return;
    autoSize_ = on;
    update();
}

void TQVBitBtn::SetMyPopupOnClick(bool on) {
    popupOnClick_ = on;
    update();
}

void TQVBitBtn::SetMyPopupOnRight(bool on) {
    popupOnRight_ = on;
    update();
}

template <typename Action>
void TQVBitBtn::RunThenPopup(Action action) {
    // A click inside a nested event loop (an OnClick showing a dialog) keeps
    // the outer event's note.
    const bool outer = clickSeen_;
    clickSeen_ = false;
    // A click handler may delete the button; after that no member may be touched.
    QPointer<TQVBitBtn> alive(this);
    action();
    if (alive == nullptr) return;
    const bool clicked = clickSeen_;
    // If a handler's dialog lets another event reach this button, that inner call clears the flag
    // and here puts back the outer true, so the outer click still gets its menu.
    clickSeen_ = outer;
    if (clicked && popupOnClick_ && popupMenu_ != nullptr) PopupButtonMenu(this, popupMenu_, popupOnRight_);
}

void TQVBitBtn::Click() {
    RunThenPopup([this] { click(); });
}

bool TQVBitBtn::event(QEvent* event) {
    bool result = false;
    // result is a local, so it can still be returned when the handler has deleted the button.
    RunThenPopup([&] { result = QPushButton::event(event); });
    return result;
}

void TQVBitBtn::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (autoSize_) {
        TCanvas canvas = TCanvas::Measuring(this);
        canvas.Font = FromQFont(font());
        const int imageWidth = HasImage() ? images_->Width() : 0;
        // With a 16-pixel image and a 40-pixel caption, w is 2 * 16 + 40 = 72, and the line below
        // makes it 72 + 16 + 16 = 104.
        int w = 2 * (HasImage() ? imageWidth : ScaleForDpi(16)) + GetCaptionTextWidth(canvas, Caption().toStdString());
        // The image's own room is not scaled: the list already has the
        // screen's size.
        if (HasImage()) w += imageWidth + 16;
        // The resize brings another paint, which finds the width right and stops there.
        if (width() != w) resize(w, height());
    }
    // Comes after the resize so that geometry() holds the new width.
    LayoutNextControls(IsOwnEnabled(this), false, geometry(), false, NextControls());
}
