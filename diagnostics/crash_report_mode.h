#pragma once
// The crash-report mode: a process that died of a fatal signal starts its
// program again with /crashreport="<report file>". That instance shows the
// crash dialog for the report, with Continue disabled (the crashed process
// is gone), deletes the file and ends with exit code 0. Handled at the top
// of main(), after the call-stack mode and before the single-instance guard.
//
// The report file also names the crashed process's error log, so that
// "Send bug report" in this instance deletes it as it would in the process
// itself.

#include <string>
#include <string_view>

// Returns at once without the switch; otherwise never returns. The name
// comes from a command line, so only a regular file (not a link) directly
// inside the private temp folder is read and deleted; any other name ends
// the process with nothing shown and nothing deleted. Without a display the
// dialog is answered as on the offscreen platform.
void HandleCrashReportSwitch(int& argc, char** argv);

// The report file's text: the error log's name ('' for none), a NUL, the
// report. Parsing a text without a NUL gives it all as the report.
struct TCrashReportFile {
    std::string logFile;
    std::string report;
};
std::string CrashReportFileText(std::string_view logFile, std::string_view report);
TCrashReportFile ParseCrashReportFile(std::string_view text);
