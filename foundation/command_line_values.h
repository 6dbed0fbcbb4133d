#pragma once
// Named values (name="value") and switches (/name, -name) of the command line.
// Each routine works on the caller's copy of the line and removes what it
// consumed; what is not found leaves the line unchanged.

#include <string>
#include <string_view>

// The text between the double quotes of name="value" (name found anywhere,
// ASCII case ignored); "" when missing or not quoted.
std::string GetCmdLineValue(std::string& line, std::string_view name);
// True when /name or -name stands followed by a blank, or at the end of the
// line after a blank; every occurrence is removed. A leading "/" or "-" of
// the name is ignored.
bool HasCmdLineSwitch(std::string& line, std::string_view name);
// With testbuild="text" on the process's command line: writes the text to a
// file named like the program with the extension ".testbuild" and ends the
// process with exit code 0. Otherwise nothing.
void HandleTestBuildParam();
