#pragma once
// Painting the light viewer's pictures from the image cache: the picture of
// an image block, drawn right after the block's marker run, and the lower
// part of a large picture whose first row has scrolled above the top line.
// A picture not in the cache yet is downloaded (by the block painter only)
// and shows up on a later paint; until then, and for good when it cannot be
// fetched, the marker run is all there is. Nothing here raises: a picture
// that cannot be read or drawn is left out of the paint.
//
// Main thread only; both do nothing without ImageCache.

#include <string>
#include <string_view>

#include <QObject>
#include <QPointer>

#include "foundation/canvas.h"
#include "views/web_view_lite_pars.h"

// The address of an image element's picture from its tag text: "src",
// else (when empty, "img.gif" or "img2.gif") "zovurl", trimmed; "" when
// that is empty, one of the two names, or inline "data:image" content. An
// address that is not http or https gets baseFolder in front.
std::string WVImageAddress(std::string_view tagText, std::string_view baseFolder);

// The picture of an image block whose marker run was drawn at (x, y), when
// showImages and the block is an image of a page element (tagText is that
// element's tag text): a large picture at its own size from (x, y), an icon
// stretched over the block's width and one line height. A miss starts a
// download scaled for lineHeight whose arrival message goes to receiver.
void DrawWVImage(TCanvas& canvas, const TWVBlock& block, std::string_view tagText, int x, int y, int lineHeight,
                 std::string_view baseFolder, bool showImages, const QPointer<QObject>& receiver);

// For the top visible line at y, when it is row n (2..6) of a large
// picture's area and showImages: the picture's rows from 6 x lineHeight - h
// down to its bottom, h = (7 - n) x lineHeight, drawn at (boxLevel x
// spaceWidth - scrollX, y). Never downloads.
void DrawWVImageContinuation(TCanvas& canvas, const TWVLine& line, int y, int lineHeight, int spaceWidth, int scrollX,
                             int boxLevel, std::string_view baseFolder, bool showImages);
