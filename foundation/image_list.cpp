/*
 * Stores pictures as groups of resolutions and hands them out at a requested size. Whatever alters
 * the size or the images ends in Change, which either emits `changed` at once or, inside an update
 * block, only notes it for EndUpdate. Drawing an enabled image goes through GetBitmap at the
 * list's current size, so resizing the list leaves the stored pixels alone. ScaleImageList
 * rebuilds one list from another on top of these calls.
 */
#include "foundation/image_list.h"

#include "foundation/canvas.h"
#include "foundation/disabled_image.h"
#include "foundation/dpi_scaling.h"

TImageList::TImageList(QObject* parent) : QObject(parent) {}

TImageList::TImageList(int width, int height, QObject* parent) : QObject(parent), width_(width), height_(height) {}

void TImageList::SetWidth(int width) {
    if (width == width_) return;
    width_ = width;
    Change();
}

void TImageList::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Change();
}

int TImageList::Add(const QImage& image) { return AddResolutions({image}); }

int TImageList::AddResolutions(const std::vector<QImage>& resolutions) {
    std::vector<QImage> kept;
    for (const QImage& image : resolutions)
        if (!image.isNull()) kept.push_back(image.convertToFormat(QImage::Format_ARGB32));
    // An entry without a usable image is never stored; GetBitmap relies on this when it takes the
    // first resolution unchecked.
    if (kept.empty()) return -1;
    images_.push_back(std::move(kept));
    Change();
    return Count() - 1;
}

void TImageList::Clear() {
    if (images_.empty()) return;
    images_.clear();
    Change();
}

void TImageList::Assign(const TImageList& source) {
    if (&source == this) return;
    width_ = source.width_;
    height_ = source.height_;
    images_ = source.images_;
    Change();
}

void TImageList::BeginUpdate() { ++updateCount_; }

void TImageList::EndUpdate() {
    if (updateCount_ == 0) return;
    if (--updateCount_ > 0 || !changedInUpdate_) return;
    // Reset before the signal, so a slot that opens its own update block starts with a clean flag.
    changedInUpdate_ = false;
    emit changed();
}

void TImageList::Change() {
    if (updateCount_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    emit changed();
}

QImage TImageList::GetBitmap(int index, int width, int height) const {
    if (index < 0 || index >= Count() || width <= 0 || height <= 0) return {};
    const std::vector<QImage>& resolutions = images_[static_cast<std::size_t>(index)];
    const QImage* largest = &resolutions.front();
    // With 16x16 and 32x32 stored, a request for 24x24 finds no match and shrinks the 32x32 one;
    // on equal areas the earlier entry wins.
    for (const QImage& image : resolutions) {
        if (image.width() == width && image.height() == height) return image;
        if (image.width() * image.height() > largest->width() * largest->height()) largest = &image;
    }
    return largest->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    if (index < 0 || index >= Count()) return;
    if (!enabled) {
        DrawImageDisabled(canvas, Bounds(x, y, width_, height_), 0, 0, *this, index);
        return;
    }
    canvas.Draw(x, y, GetBitmap(index, width_, height_));
}

void ScaleImageList(TImageList& target, TImageList& source, int baseSize) {
    // Must come before target.Clear(), which would otherwise discard the only copy of the images.
    if (source.Count() == 0) source.Assign(target);
    const int size = IconSizeForDpi(baseSize);
    // One `changed` for the whole refill, also if a step throws.
    struct UpdateScope {
        TImageList& list;
        explicit UpdateScope(TImageList& l) : list(l) { list.BeginUpdate(); }
        ~UpdateScope() { list.EndUpdate(); }
    } scope(target);
    target.Clear();
    target.SetWidth(size);
    target.SetHeight(size);
    for (int i = 0; i < source.Count(); ++i) target.Add(source.GetBitmap(i, size, size));
}
