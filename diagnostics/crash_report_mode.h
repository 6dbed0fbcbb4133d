#pragma once
// The crash-report mode: a process that dies of a fatal signal writes a
// crash record and starts its program again with /crashreport="<record
// file>" (fatal_signals.h). That instance, a fresh process where everything
// is allowed, turns the record into the error report, puts it at the top of
// the crashed process's error log and shows the crash dialog for it with
// Continue disabled (the crashed process is gone), then ends with exit code
// 0. Handled at the top of main(), after the call-stack mode and before the
// single-instance guard.
//
// The crashed process waits for this instance until the record is deleted:
// before that the instance takes what only the living process can give,
// the call stacks of its threads and its memory figures. Only the parent
// that started the instance is examined so.

#include <string_view>

#include "diagnostics/fatal_signals.h"

// Returns at once without the switch; otherwise never returns. The name
// comes from a command line, so only a regular file (not a link) directly
// inside the private temp folder is read and deleted; any other name ends
// the process with nothing shown and nothing deleted. Without a display the
// dialog is answered as on the offscreen platform.
void HandleCrashReportSwitch(int& argc, char** argv);

// The error report of a crash record: the system information of this
// program's machine now, with the crashed process's command line, uptime and
// extra information, and the memory figures from its smaps and maps texts
// ('' = unknown, an empty value); the signal's exception block; the crashed
// thread's header with its name token and the code addresses; and the call
// stacks when there are any.
std::string BuildCrashReport(const TCrashRecord& record, std::string_view smaps, std::string_view maps,
                             std::string_view stacks);
