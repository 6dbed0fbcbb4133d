#pragma once
// The screen's mouse pointer in any shape, over whatever the widgets under
// it ask for (the busy pointers are set through it too).

#include <QtCore/qnamespace.h>

// Sets the screen's pointer to the shape at once: one override level (set
// once, then changed); Qt::ArrowCursor removes it. Only on the GUI thread of
// a GUI application; elsewhere nothing happens.
void SetScreenCursor(Qt::CursorShape shape);
