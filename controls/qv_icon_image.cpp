/*
 * Shows one image of a TImageList, held in picture_, so drawing goes on after the list is gone. A
 * new list, a new index or the list's changed signal reloads it. AutoSize is carried out in
 * paintEvent, which compares the list's width with sizedForWidth_.
 */
#include "controls/qv_icon_image.h"

#include <QPainter>

TQVIconImage::TQVIconImage(QWidget* parent) : QWidget(parent) { resize(16, 16); }

void TQVIconImage::SetImages(TImageList* images) {
    // The old list's links are cut first; otherwise its later destruction would run
    // ImagesDestroyed() and drop the new list.
    disconnect(changedLink_);
    disconnect(destroyedLink_);
    images_ = images;
    if (images_ != nullptr) {
        changedLink_ = connect(images_, &TImageList::changed, this, &TQVIconImage::ImagesChanged);
        destroyedLink_ = connect(images_, &QObject::destroyed, this, &TQVIconImage::ImagesDestroyed);
    } else {
        imageIndex_ = -1;
    }
    ReloadPicture();
    update();
}

void TQVIconImage::SetImageIndex(int index) {
    imageIndex_ = index;
    ReloadPicture();
    update();
}

void TQVIconImage::SetAutoSize(bool on) {
    if (autoSize_ == on) return;
    autoSize_ = on;
    update();
}

void TQVIconImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TQVIconImage::Loaded() { ReloadPicture(); }

void TQVIconImage::ReloadPicture() {
    if (images_ == nullptr || imageIndex_ == -1) return;
    picture_ = images_->GetBitmap(imageIndex_, images_->Width(), images_->Height());
}

void TQVIconImage::ImagesChanged() {
    // No list has the width -1, so the next paint sizes the control again even if only the list's
    // height changed.
    if (autoSize_) sizedForWidth_ = -1;
    ReloadPicture();
    update();
}

void TQVIconImage::ImagesDestroyed() {
    images_ = nullptr;
    imageIndex_ = -1;
    update();
}

void TQVIconImage::paintEvent(QPaintEvent* /*event*/) {
    if (autoSize_ && images_ != nullptr && images_->Width() != sizedForWidth_) {
        // The next paint draws at the new size.
        sizedForWidth_ = images_->Width();
        ReloadPicture();
        resize(images_->Width(), images_->Height());
        update();
        return;
    }
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_);
}
