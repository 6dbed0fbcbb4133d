#pragma once
// What every form does when it is created and when it is shown: labels high
// enough for their text, the normal pointer, skins, and a sane place on one
// or several screens. Main thread only.

class QWidget;

// Called first by every form's creation handler: makes sure the foundation
// has started, sets the normal pointer and raises every label of the form
// that does not size itself and is lower than GetMinLabelHeight to that
// height. May run again for the same form.
void PrepareFormOnCreate(QWidget* form);
// Called by every form's show handler: skins the menus and tool bars, then
// with several monitors keeps the form on the desktop; with one it leaves a
// form that fits with S(100) to spare where it is and centres any other.
// Callers may pass a flag; it is taken and not used.
void PrepareFormOnShow(QWidget* form, bool flag = false);
// The menu skin, then the tool-bar skin, of the form. Callers may pass a
// flag; it is taken and not used.
void SkinFormMenusToolbars(QWidget* form, bool flag = false);

// The height of an auto-sized label showing "Wg" in the default font, at
// least 13 pixels; measured once and kept until ResetMinLabelHeight.
int GetMinLabelHeight();
// Forgets the kept height; the foundation's start-up runs it (bound through
// SetMyToolInitHooks).
void ResetMinLabelHeight();
