#pragma once
// The screen's mouse pointer: normal, hourglass or "application starting".

// Pointer kinds: 0 normal, 1 hourglass, 2 application starting; any other
// value counts as 0.
inline constexpr int kCursorNormal = 0;
inline constexpr int kCursorHourglass = 1;
inline constexpr int kCursorAppStart = 2;

// Sets the screen's pointer to the kind and shows it at once. The busy kinds
// are one override level (set once, then changed); normal removes it. Only
// on the GUI thread of a GUI application; elsewhere nothing happens.
void SetBusyCursor(int kind);
