#pragma once
// Call stacks of all threads. A process cannot reliably walk its own
// threads, so it starts a second instance of its program in call-stack mode
// (/pid="<id>" /out="<file>"): that instance stops each thread of the first
// process in turn, walks it, writes the text to the file and ends.

#include <sys/types.h>

#include <string>
#include <string_view>
#include "platform/safe_files.h"

// The call-stack mode: called first at program start, before the
// application object exists. Sets the "called" flag; with both /pid and
// /out on the command line it writes the stacks of that process (or
// "Error getting callstack (PID=<id>)") to the /out file and ends the
// process with exit code 0. Otherwise it returns and the program starts.
void MyWinCallstack_Initialize();
// True once MyWinCallstack_Initialize has run in this process.
bool MyWinCallstackCalled();

// The stacks of all threads of the calling process, taken by a second
// instance of the program within 5 seconds; '' when none came (or when the
// call-stack mode was never initialised). Thread headers carry the names of
// the own tracer's registry.
std::string GetAllThreadStacks();

// The text of the call-stack mode for a process: '' for the own process
// (after a box saying so) and for 0; else the walked, reformatted stacks.
std::string GetProcessStacks(pid_t processId, bool withExternalThreads);

// Groups a stack log into thread blocks: the lines outside blocks (threads
// without frames, error lines) first, then every block with a frame in the
// own program ("[x00000001"), each followed by two line breaks; with
// withExternalThreads the other blocks follow under a line of 56 "=", their
// headers reading "* ExtThread (#".
std::string ReformatStackLog(std::string_view log, bool withExternalThreads);

// Replaces the name of every worker-thread header "* Thread (#<id>)" with
// that thread's name token from the own tracer's registry, where it has one
// (the system keeps only 15 bytes of a name).
std::string RelabelStackThreads(std::string_view stacks);

