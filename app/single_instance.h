#pragma once
// One running copy per user: the first process takes an exclusive lock on a
// file named after the program, and every later one ends at once while the
// lock is held. The kernel drops the lock when the holder dies, so a crashed
// copy never blocks the next start.

#include <string>
#include <string_view>

// The lock file of the name: in $XDG_RUNTIME_DIR, else in the private temp
// folder; "" when neither is usable.
std::string SingleInstanceLockFile(std::string_view name);

// Takes the lock of the name for the rest of the process. When another
// process holds it, this one ends at once with exit code 0 (no message, no
// window, nothing saved). Any other failure is passed over: the program
// rather runs twice than not at all.
void CheckSingleInstance(std::string_view name);

// Gives the lock back (the program's last step; the file is kept).
void ReleaseSingleInstance();
