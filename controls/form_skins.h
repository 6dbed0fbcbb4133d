#pragma once
// The flat look of a form's menus and tool bars, applied each time a form is
// shown.

class QWidget;

// Gives the form's menus the flat owner-drawn look through the form's one
// menu skin manager (made on the first call): colours recomputed, items
// without a draw handler hooked, separators and main-menu accelerators
// recomputed. Safe to call any number of times. Callers may pass a flag; it
// is taken and not used.
void SkinFormMenus(QWidget* form, bool flag = false);
// Gives the form's tool bars the flat look.
void SkinFormToolbars(QWidget* form, bool flag = false);
