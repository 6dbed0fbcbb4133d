#pragma once
// The system version. The version tables keep the designed Windows numbers
// as pure functions; the running system answers as a supported one.

#include <string>

// By build number b: b > 21999 -> 11; b > 9999 -> 10; b > 9199 -> 8;
// b < 7000 -> -1; else 7.
int WindowsMajorVersionForBuild(int build);
// "Windows 11", "Windows 10", "Windows 8", "Windows 7" or "Unknown", then
// " (" + build + ")".
std::string WindowsNameForBuild(int build);

// The running system is always a supported one: 10.
int GetWindowsMajorVersion();
// PRETTY_NAME of /etc/os-release, then " (" + kernel release + ")".
std::string GetWindowsName();
// The same from the texts themselves (os-release content, kernel release).
std::string SystemNameFrom(const std::string& osRelease, const std::string& kernelRelease);
