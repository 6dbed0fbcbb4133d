#pragma once
// Whether a modifier key is held down right now. All are False when no GUI
// application exists or when asked from another thread than the GUI thread.

bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();
