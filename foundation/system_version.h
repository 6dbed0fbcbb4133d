#pragma once
// The system's version as the program asks for it.

#include "diagnostics/windows_version.h"

// The major version (11, 10, 8, 7 or -1 when older); this system always
// answers as a supported one.
inline int GetWindowsVersion() { return GetWindowsMajorVersion(); }
