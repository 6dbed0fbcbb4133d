#pragma once
// The user-interface font of every form and own control.

#include <string>

// "Segoe UI" when installed, else "Tahoma" when installed, else the
// application's own user-interface family. Decided at the first call with a
// GUI application and kept; "" before one exists.
std::string GetDefaultFontName();
// The default font size in points: 9 (visual themes are always active).
int GetDefaultFontSize();
