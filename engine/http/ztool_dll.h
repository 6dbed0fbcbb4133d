#pragma once
// The binding of libztool.so, the program's own decoder library beside the
// program, and its start-up version test.

#include <string>

#include "ztool/ztool_api.h"

// The text hash of the libztool.so this program was built with (recorded by
// the build right after the library is linked).
const char* ExpectedZtoolHash();

// The file of the libztool.so actually loaded into this process; when the
// loader cannot tell, ProgramDir() + "libztool.so".
std::string LoadedZtoolPath();

// The text hash (SmallTextHashStr) of a library file; "5381" when the file
// cannot be read.
std::string ZtoolFileHash(const std::string& fileName);

// Start-up test of the main program: True when the loaded library has the
// expected hash. Otherwise shows "Error: Wrong version of ZTOOL.DLL" and ends
// the process at once with exit code 0 (it does not return).
bool CheckHelperDllVersion();
