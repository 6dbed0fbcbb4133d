#pragma once
// The engine's and the main window's settings in "brokvine.ini" of the data
// folder, the program folder recorded in the user-value store, the user
// agent of every check and the text hook of all user-visible texts.

#include <string>
#include <string_view>

// [General] bookmark files and browser programs, [ShowTip] RemoveFromBrowser
// and the exclusion list. Always True.
bool LoadSettings();
// [General] version, paths and AlwaysOnTop, [Window], [ShowTip], the grid's
// column widths in [MainWindow], and (unless portable) "setuppath". False,
// with nothing written, while there is no data folder.
bool SaveSettings();

// The key and value name under which the program folder is recorded.
inline constexpr std::string_view kSetupPathKey = "\\Software\\tollav\\brokvine";
inline constexpr std::string_view kSetupPathValue = "setuppath";

// The browser-like user agent of every check.
std::string GetCheckUserAgent();
// Every user-visible text passes through here; it comes back unchanged.
std::string TranslateText(std::string_view text);
