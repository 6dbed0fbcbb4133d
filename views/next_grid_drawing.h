#pragma once
// The result grid's own drawing routines: shades of a colour and the
// header cell's face.

#include <cstdint>

#include "foundation/colors.h"

class TCanvas;
struct TRect;

// n = 0: the colour unchanged (a system colour stays one). Otherwise each
// channel c of the colour's RGB moves toward white, c + (255 - c) * n / 100
// rounded up, for n > 0, or toward black, c + c * n / 100 truncated toward
// zero, for n < 0; within 0..255.
TColor AdjustColorPercent(TColor color, std::int8_t n);

// The face of one header cell: the fill, clBtnFace darkened 7 %, with its
// bottom pixel row left as it is; pressed, only a raised edge on the left;
// else a gradient from clBtnFace lightened 70 % down to clBtnFace and a
// separator line in the fill colour at right - 1.
void DrawGridHeaderCell(TCanvas& canvas, const TRect& rect, bool pressed);
