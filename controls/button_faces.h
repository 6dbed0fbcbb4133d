#pragma once
// The faces of the own buttons, also used by the tool bar and the tab-sheet
// links: a flat face, a gradient face and the small drop-down arrow.

#include "foundation/canvas.h"

// The colours of one button state.
struct TFaceColors {
    TColor Top = clBtnFace;
    TColor Bottom = clBtnFace;
    TColor Border = clBtnShadow;
    bool operator==(const TFaceColors&) const = default;
};

// The rectangle in the border colour with, one pixel inside, the top colour.
void DrawFlatFace(TCanvas& canvas, const TRect& rect, const TFaceColors& colors);

// The rectangle in the border colour with, one pixel inside, one line per
// row from a mix of top and bottom at 0.8 to one at 0.4, the upper half
// lightened towards white. Rows are counted in the canvas's coordinates, so
// a face that does not start at row 0 shades as the same face would there.
void DrawGradientFace(TCanvas& canvas, const TRect& rect, const TFaceColors& colors);

// A downward triangle, 2 × S(3) + 1 pixels wide, in clWindowText (clBtnShadow
// when disabled), S(10) from the right edge of the client rectangle when the
// button shows a caption or an image, else centred.
void DrawDropDownArrow(TCanvas& canvas, const TRect& client, bool enabled, bool hasContent);

class QIcon;
class TImageList;

// The icon of image `index` of the list at the list's size (the style draws
// its disabled look); a null icon without a list or for -1.
QIcon ImageListIcon(const TImageList* images, int index);
