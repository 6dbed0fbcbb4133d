#pragma once
// The disabled look of an image: a lighter or darker imprint of whatever
// lies under it.

#include <QImage>

#include "foundation/canvas.h"

class TImageList;

// Shades `background` wherever `image` differs from it (RGB compared): each
// channel times (luminance of the image pixel / 3 + 170) / 256. Both images
// have the same size; `background` becomes 32-bit ARGB.
void MakeDisabledImage(const QImage& image, QImage& background);
// Draws image `index` of the list in its disabled look over the canvas
// pixels at the rectangle's top-left corner, shifted by (dx, dy); at most the
// rectangle's and the list's size.
void DrawImageDisabled(TCanvas& canvas, const TRect& rect, int dx, int dy, const TImageList& images, int index);
