#pragma once
// The program's command line as one string, rebuilt from argv: the program
// path, then each argument; an argument name=value whose value is not quoted
// becomes name="value"; another argument holding a blank is quoted.

#include <sys/types.h>

#include <string>
#include <vector>

std::string BuildCommandLine(const std::vector<std::string>& argv);
// Stores the command line of this process (called once from main()).
void SetProcessCommandLine(int argc, char** argv);
// The stored command line; empty when main() did not set it.
const std::string& ProcessCommandLine();
// The path of the running program (from /proc/self/exe).
std::string ProgramPath();
// The path of a process's program (from /proc/PID/exe); "" when unreadable.
std::string ProgramPathOf(pid_t pid);
// A program path read from /proc (an exe link, a file name in a maps file)
// without the " (deleted)" the kernel appends once the file is removed or
// replaced.
std::string StripDeletedMark(std::string path);

// Splits a parameter string by the Windows quoting rules into argv elements.
std::vector<std::string> SplitWindowsCommandLine(const std::string& params);
// The text as one argument of such a parameter string: in double quotes, an
// inner quote as \", backslashes before a quote and at the end doubled.
// SplitWindowsCommandLine gives the text back unchanged as one element.
std::string QuoteWindowsArgument(const std::string& text);
