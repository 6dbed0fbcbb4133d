#pragma once
// Align: a control docked to an edge of its parent, or filling what is left.
// The parent places its aligned children as the class library does: first
// all alTop, then alBottom, alLeft, alRight and alClient; controls of the
// same alignment in the order of their position (top to bottom, bottom to
// top, left to right, right to left) and, at equal positions, in the order
// of the parent's child list (creation order). They share the parent's
// contents rectangle (its client area minus BorderWidth, see TPanel);
// explicitly hidden children take no room.
//
// The placement is applied at once, within the call that causes it: setting
// Align, showing or hiding an aligned child, and any resize or move of the
// parent or of an aligned child that Qt reports (Qt reports these only for
// shown widgets; a hidden form's pending sizes are applied when it shows,
// or at once by AlignControls).

class QWidget;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Stores the control's alignment and places the parent's aligned children.
void SetAlign(QWidget* control, TAlign align);
// The control's alignment; alNone when none was set.
TAlign GetAlign(const QWidget* control);
// Places the aligned children of parent now.
void AlignControls(QWidget* parent);
