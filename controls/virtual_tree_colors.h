#pragma once
// The colour set of the result grid's tree: the record its delegate and
// header paint from, and the palette Qt paints the tree with.

#include "foundation/colors.h"

class QTreeView;

// Every colour is clNone until ApplyVirtualTreeColors fills the set.
struct TVirtualTreeColors {
    TColor Color = clNone;  // the tree's background
    TColor BorderColor = clNone;
    TColor DisabledColor = clNone;
    TColor DropMarkColor = clNone;
    TColor DropTargetBorderColor = clNone;
    TColor DropTargetColor = clNone;
    TColor FocusedSelectionBorderColor = clNone;
    TColor FocusedSelectionColor = clNone;
    TColor GridLineColor = clNone;
    TColor HeaderHotColor = clNone;
    TColor HotColor = clNone;
    TColor SelectionRectangleBlendColor = clNone;
    TColor SelectionRectangleBorderColor = clNone;
    TColor SelectionTextColor = clNone;
    TColor TreeLineColor = clNone;
    TColor UnfocusedColor = clNone;
    TColor UnfocusedSelectionBorderColor = clNone;
    TColor UnfocusedSelectionColor = clNone;
    TColor FontColor = clNone;  // the tree's text
    TColor HeaderBackground = clNone;
    TColor HeaderFontColor = clNone;
};

// With dark False: the record receives the system colours above (the tree's
// colour first, then the colour set in its order, then the fonts and the
// header), and the tree, when given, the palette that goes with them: Base
// and Text, Highlight and HighlightedText (focused: the focused selection
// and the selection text; unfocused: the unfocused selection and the tree's
// text) and, on its header, Button and ButtonText. Only the light set
// exists, so dark True changes nothing.
void ApplyVirtualTreeColors(TVirtualTreeColors& colors, QTreeView* tree, bool dark);
