#pragma once
// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) become error
// reports too. The handler runs on an alternate stack (the installing
// thread's, and each traced worker's own; other threads use their normal
// stack), writes a best-effort report (class "Signal SIGSEGV" etc., the
// faulting code address first) with the call stacks of all threads to the
// error log, starts the program again with /crashreport="<report file in
// the private temp folder>" to show the crash dialog, and ends the process
// with exit code 0. In terminate mode it ends the process at once.

#include <cstdint>
#include <string>

#include "diagnostics/exception_capture.h"

// Installs the handlers (once; later calls do nothing).
void InstallFatalSignalHandlers();

// "SIGSEGV", "SIGBUS", ... ("signal <n>" for others).
std::string FatalSignalName(int sig);
// The report's exception for a signal: class "Signal SIGSEGV", a message
// with the code address and, for memory faults, the data address; the code
// address first in the address list, then the given callers.
TExceptionInfo SignalExceptionInfo(int sig, std::uint64_t codeAddress, std::uint64_t dataAddress,
                                   const std::vector<std::uint64_t>& callers);
