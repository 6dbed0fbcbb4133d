#pragma once
// An image control that shows one picture of an image list, chosen by
// index, and with AutoSize follows the list's size.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "foundation/image_list.h"

class TQVIconImage : public QWidget {
    Q_OBJECT
public:
    explicit TQVIconImage(QWidget* parent = nullptr);

    // The list the picture comes from; a destroyed list is forgotten and
    // the index becomes -1.
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    // -1: none; the picture then keeps whatever it held.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // The control takes the list's size at the next paint.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    // The picture shown at the top-left corner.
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);

    // Called once by the form that builds the control.
    void Loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ReloadPicture();
    void ImagesChanged();
    void ImagesDestroyed();

    QPointer<TImageList> images_;
    QMetaObject::Connection changedLink_;
    QMetaObject::Connection destroyedLink_;
    int imageIndex_ = -1;
    bool autoSize_ = false;
    int sizedForWidth_ = -1;  // the list width the control was last sized for
    QImage picture_;
};
