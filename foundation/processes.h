#pragma once
// Starting other programs (optionally waiting for their end), the program
// file of a process, and ending every process that runs a given program
// file. Failures show only in the results; nothing raises.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/my_timeout.h"

// Starts the program detached, in its own folder. When the file does not
// exist, shows "File not found:" CRLF + the file name instead. For the main
// thread.
void RunProgram(const std::string& program, const std::string& parameters);

// What RunProgramAndWait takes from its surroundings; tests replace them.
struct TRunAndWaitSeams {
    // The millisecond clock of the deadline.
    TTickSource ticks = TickCount;
    // True once the application is ending (default: it is being closed down).
    std::function<bool()> applicationClosing;
    // Gets the program's process id before the program runs.
    std::function<void(pid_t)> started;
};

// Starts the program with the parameters in the working folder ("" = ours)
// and waits until it ends (True), the application is ending (True) or
// `timeoutSeconds` (below 1: 15) have passed (False; with `killOnTimeout` the
// program is ended with SIGKILL first). False when it could not be started.
// On the main thread the application's events are processed while it waits.
// A program left running is reaped by a waiter thread when it ends. `show` is
// kept for the callers; programs decide themselves how they show.
bool RunProgramAndWait(const std::string& program, const std::string& parameters, int timeoutSeconds,
                       bool killOnTimeout, const std::string& folder, int show);
bool RunProgramAndWait(const std::string& program, const std::string& parameters, int timeoutSeconds,
                       bool killOnTimeout, const std::string& folder, int show, const TRunAndWaitSeams& seams);

// The full path of the program file the process runs; "" when unknown.
std::string GetProcessImagePath(pid_t pid);
// The same bytes (paths are UTF-8 throughout).
std::string GetProcessImagePathAnsi(pid_t pid);

// Ends (SIGKILL) every process whose program file equals one of the paths
// exactly (file names are case-sensitive). Every path must be absolute, else
// nothing is ended and the result is False. True when at least one process
// matched, also when ending it was refused.
bool KillProcessesByPath(const std::vector<std::string>& paths);
// KillProcessesByPath of the one path.
bool KillProcessByPath(const std::string& path);
