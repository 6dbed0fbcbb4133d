#pragma once
// Screen density, icon sizes and the clipboard for the diagnostics' own
// dialogs. They belong to the main thread.

#include <string>
#include <string_view>

// The primary screen's logical pixels per inch; 96 without a screen. The one
// density source of both programs.
int ScreenPixelsPerInch();
// Makes ScreenPixelsPerInch answer ppi (tests); 0 reads the screen again.
void SetScreenPixelsPerInchOverride(int ppi);
// The icon size for a nominal size (12, 16, 24, 32) at the screen's density.
int DpiIconSize(int nominal);
// The same at a given density.
int DpiIconSizeFor(int nominal, int pixelsPerInch);

// Puts s on the clipboard as text; False without a GUI application.
bool TraceSetClipboardText(std::string_view s);
// The clipboard's text; '' without a GUI application.
std::string TraceGetClipboardText();
