#pragma once
// Finding another program's top-level window by title and program file, and
// what a window tells about itself. Without a display: 0 and "".

#include <string>
#include <vector>

#include "platform/x11_windows.h"

// The first top-level window, front to back, whose title (lower case,
// trimmed, not empty) contains the lower-cased title part and, when a
// program file is given, whose process runs it: an absolute path must equal
// the process's program path, a bare name its name part (both exactly: file
// names are case-sensitive).
// 0 when none, and at once when the title part is blank. For the main thread.
HWND FindWindowByTitleAndExe(const std::string& titlePart, const std::string& programFile);

// The first top-level window, front to back, whose title (lower case)
// contains the lower-cased title part and whose WM_CLASS instance or class,
// lower-cased, is one of the (lower-case) class names. 0 when none, without a
// display, or for a blank title part.
HWND FindWindowByTitleAndClass(const std::string& titlePart, const std::vector<std::string>& classNames);

// Minimized (or hidden by the window manager).
bool IsIconic(HWND window);
// Raises the window and gives it the keyboard; False without a display.
bool SetForegroundWindow(HWND window);
// The top-level window that has the keyboard; 0 when none or no display.
HWND GetForegroundWindow();

// The window's title as UTF-8; "" when it has none.
std::string GetWindowTextUtf8(HWND window);
// The program path of the process that owns the window; "" when unknown.
std::string GetWindowProcessPath(HWND window);
