#pragma once
// The busy pointer of one form: the form and its controls, walked by class.

#include <Qt>

class QWidget;

// Nothing for no form. Otherwise the screen pointer turns normal; busy: the
// form and its controls get the hourglass (Qt::WaitCursor), then the screen
// pointer does; not busy: the form and its controls get the normal pointer.
void SetFormBusyCursor(QWidget* form, bool busy);

// Sets the pointer of control and, by class, of its children; the first
// matching class decides:
//   form (a window, QMainWindow, QDialog): it, then every child control;
//   tool bar (QToolBar, "TToolBar", "TQVToolBar"): it, then every tool
//     button on it;
//   tool button (QToolButton, "TToolButton"): it;
//   text view ("TPlusMemo", "TWebViewLite"): it, the normal pointer as the
//     I-beam; its children are not visited;
//   panel ("TQVPanel", and a widget of exactly class QWidget or QFrame): it,
//     then every child control;
//   "TQVPageControl", "TQVTabSheet": it, then every child control;
//   label (QLabel, "TQVLabel", "TQVLinkLabel", "TQVHtmLabel"): it;
//   check box (QCheckBox, "TQVCheckBox"): it;
//   anything else, splitters among them: nothing.
// Qt::ArrowCursor stands for the normal pointer: the control's own pointer
// is unset. Child controls are the child widgets that are not windows.
void SetCursorRecursive(QWidget* control, Qt::CursorShape pointer);
