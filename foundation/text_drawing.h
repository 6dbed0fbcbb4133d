#pragma once
// Text in a rectangle with the system's text flags, one-pixel outlines and
// caption widths without accelerator marks, on a TCanvas.

#include <string>

#include "foundation/canvas.h"

// Text flags (their numeric values are kept: callers combine them freely).
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_TABSTOP = 0x80;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_EXTERNALLEADING = 0x200;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_INTERNAL = 0x1000;
inline constexpr unsigned DT_EDITCONTROL = 0x2000;
inline constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;
inline constexpr unsigned DT_MODIFYSTRING = 0x10000;
inline constexpr unsigned DT_RTLREADING = 0x20000;
inline constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
inline constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x80000;
inline constexpr unsigned DT_HIDEPREFIX = 0x100000;
inline constexpr unsigned DT_PREFIXONLY = 0x200000;

// Horizontal placement of a caption in its area.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// Draws the UTF-8 text in the rectangle in the canvas's font and font
// colour (its extent filled first under a solid brush), or with DT_CALCRECT
// only measures it and sets the rectangle's right and bottom edges to the
// text's extent. Honoured: the alignments, DT_WORDBREAK, DT_SINGLELINE,
// DT_EXPANDTABS, DT_NOCLIP, DT_CALCRECT, DT_NOPREFIX, DT_HIDEPREFIX,
// DT_END_ELLIPSIS and DT_WORD_ELLIPSIS. "&" underlines the next character and
// "&&" draws one, unless DT_NOPREFIX. Returns the text's height.
int DrawTextOnCanvas(TCanvas& canvas, const std::string& text, TRect& rect, unsigned flags);
// One line, centred vertically, cut at a word with an ellipsis.
int DrawTextSingleLine(TCanvas& canvas, const std::string& text, TRect& rect);
// Lines in the colour from (left, top) to (right, top), (right, bottom),
// (left, bottom) and back: the pen becomes 1 pixel of that colour.
void DrawRectOutline(TCanvas& canvas, const TRect& rect, TColor color);
// The canvas's width of the caption without its single "&" marks; "&&"
// counts as two characters.
int GetCaptionTextWidth(const TCanvas& canvas, const std::string& caption);

// The text as DT_WORD_ELLIPSIS draws it in `width` pixels: unchanged when it
// fits, else cut after the last whole word that fits with "..." behind it; a
// first word that does not fit alone is cut at a character.
std::string ElideAtWord(const TCanvas& canvas, const std::string& text, int width);
