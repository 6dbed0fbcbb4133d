#pragma once
// The rolling error log: the last few error reports of a program in one
// UTF-8 text file with CRLF line ends, newest first, each followed by two
// line breaks. A report is recognised by its header "===== ERROR-LOG =====";
// at most five remain after a write.

#include <string>
#include <string_view>

// Most reports a log keeps.
inline constexpr int MaxErrorLogReports = 5;

// The new log text: the report on top of the old text, trimmed, cut after
// the fifth header (everything from the sixth header on goes; text above the
// first header always stays).
std::string RollErrorLogText(std::string_view report, std::string_view oldText);

// Puts the report at the top of the log file (a missing or unreadable old
// file counts as empty); a failed write leaves the old file as it was.
void AppendReportToLogFile(const std::string& logFileName, std::string_view report);

// True when the name has a folder part and that folder exists (the program
// never creates it).
bool LogFolderExists(const std::string& logFileName);

// Deletes the file when it exists and its modification time is more than
// 7 whole days (truncated) away from now.
void DeleteLogFileWhenOld(const std::string& logFileName);
