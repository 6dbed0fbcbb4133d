#pragma once
// A list of same-sized images (menu, tool-bar and button images). Each image
// may be stored at several resolutions; it is drawn at the list's size, from
// the stored resolution of that size or scaled from the largest one. A
// control that shows images of a list holds it in a QPointer and repaints on
// `changed`.

#include <vector>

#include <QImage>
#include <QObject>

class TCanvas;

class TImageList : public QObject {
    Q_OBJECT

public:
    explicit TImageList(QObject* parent = nullptr);
    TImageList(int width, int height, QObject* parent = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width);
    void SetHeight(int height);
    int Count() const { return static_cast<int>(images_.size()); }

    // Adds one image (any size) and returns its index.
    int Add(const QImage& image);
    // Adds one image given at several resolutions; returns its index, -1
    // when none is given.
    int AddResolutions(const std::vector<QImage>& resolutions);
    void Clear();
    // Makes this list a copy of `source` (size and images).
    void Assign(const TImageList& source);

    // `changed` is held back between the outermost BeginUpdate and EndUpdate
    // and then sent once when anything changed.
    void BeginUpdate();
    void EndUpdate();

    // The image at the given size: its stored resolution of that size, else
    // scaled from its largest; a null image for an index out of range.
    QImage GetBitmap(int index, int width, int height) const;
    // Draws the image at (x, y) at the list's size, in its normal or its
    // disabled look.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

signals:
    void changed();

private:
    void Change();

    int width_ = 16;
    int height_ = 16;
    std::vector<std::vector<QImage>> images_;
    int updateCount_ = 0;
    bool changedInUpdate_ = false;
};

// Fills the target with the source's images at the screen's icon size for
// baseSize. An empty source first receives a copy of the target, so the
// first call keeps the images as designed.
void ScaleImageList(TImageList& target, TImageList& source, int baseSize);
