#pragma once
// Pointers, the clipboard and the keyboard state belong to the GUI thread.

// True when a GUI application exists and the caller runs on its thread.
bool OnGuiThread();
