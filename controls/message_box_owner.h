#pragma once
// The window that owns the boxes and dialogs.

class QWidget;

// The active form, or the main form while the active form is the progress
// window; without an active form the window system's active window, which may
// be none (nullptr: the box has no owner). GUI thread only.
QWidget* MessageBoxOwner();
