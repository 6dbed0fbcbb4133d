#pragma once
// The window that owns the boxes and dialogs.

class QWidget;

// The active form, or the main form while the active form is the progress
// window; without an active form the window system's active window, else
// the main form while it shows; else none (nullptr: the box has no owner).
// GUI thread only.
QWidget* MessageBoxOwner();

// A dialog without an owner widget still stays above the window of
// MessageBoxOwner, as a window of that window; call it before the dialog
// shows. Does nothing for a dialog with an owner widget or when there is
// no owner. GUI thread only.
void KeepAboveOwner(QWidget* dialog);
