#pragma once
// Developer mode and its hooks. On a developer's machine the folder
// ~/vurez holds the debug-log viewer "tollav_qlog" and the settings file
// "tollav.ini"; everywhere else the hooks do nothing.

#include <string>
#include <string_view>

// True when both developer files exist; fixed by InitTraceDeveloperMode.
extern bool TraceDeveloperMode;

// Sets TraceDeveloperMode from the files (called first at program start).
void InitTraceDeveloperMode();

// ~/vurez/ (with the trailing "/").
std::string TraceDeveloperFolder();
// ~/vurez/tollav.ini
std::string TraceDeveloperIniFile();

// Developer mode only: appends "TRACEUTILS_ASSERT:" and the text to
// ~/vurez/qlog.qlog and starts the debug-log viewer. Swallows every failure.
void TraceUtilsLog(std::string_view text);
// TraceUtilsLog(text) when the condition is false.
void TraceUtilsAssert(bool condition, std::string_view text);
