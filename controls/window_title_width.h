#pragma once
// The width a window needs for the window frame to show its whole title.
// The frame draws the title in a font of the window manager's: it is taken
// as the window's font in bold, and the frame's margin (its icon, buttons
// and borders) as S(170). Main thread only.

class QMessageBox;
class QWidget;

// The title's text width and the frame's margin.
int WindowTitleWidth(const QWidget* window);

// Makes a window at least WindowTitleWidth wide.
void WidenForTitle(QWidget* window);

// A message box sizes itself again at every show: it is given a minimum
// width of its own layout instead, set before the box shows.
void WidenMessageBoxForTitle(QMessageBox* box);
