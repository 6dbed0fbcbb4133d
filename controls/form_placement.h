#pragma once
// Where forms sit on the screen, and the few tests on forms that callers
// need. A form is a top-level widget; its left, top, width and height are
// those of its frame. Main thread only.

class QRect;
class QWidget;

// The area that windows may cover: of the form's monitor with several
// monitors, else of the primary screen; empty without a screen.
QRect FormWorkArea(const QWidget* form);
// Replaces the work area for tests (a task bar at any edge); an empty
// rectangle goes back to the screens'.
void SetWorkAreaOverride(const QRect& area);

// Shrinks the form into the work area of its monitor (several monitors) or
// of the primary screen, S(80) smaller than the area where it does not fit
// with S(20) to spare, centres it there and keeps it on the desktop.
void CenterFormOnScreen(QWidget* form);
// Puts the form's frame (not its client area) with its top-left corner at
// left, top: also before the window manager has framed the window, when
// Qt still takes its frame as empty.
void MoveFormFrame(QWidget* form, int left, int top);
// Moves the form back inside the desktop: a form beyond its right or bottom
// edge less S(150) comes back to lie S(150) inside it; one above or left of
// it goes to S(10).
void KeepFormOnScreen(QWidget* form);

// For a form put at the bounds it was left with: they stay exactly as they
// are when the whole frame lies in the work area. A form that does not fit
// is brought onto the screen as a shown form is: kept on the desktop with
// several monitors; with one, shrunk to the work area where needed and
// centred.
void KeepRestoredFormOnScreen(QWidget* form);

// The control itself when it is a form, else the first form among its
// parents at most 50 levels up; nullptr when there is none.
QWidget* FindParentForm(QWidget* control);
// True when the form is minimised or not visible; False for nullptr.
bool IsFormHidden(const QWidget* form);
// Not IsFormHidden: also True for nullptr.
bool IsFormShowing(const QWidget* form);

// The height of a horizontal scroll bar (and width of a vertical one).
int GetHScrollBarHeight();
