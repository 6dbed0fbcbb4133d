/*
 * Runs the module's start steps in order; the reporter object is ensured before the handlers of
 * fatal signals are installed.
 */
#include "diagnostics/reporter_startup.h"

#include "diagnostics/call_stacks.h"
#include "diagnostics/crash_report_mode.h"
#include "diagnostics/exception_reporter_core.h"
#include "diagnostics/fatal_signals.h"

void StartExceptionReporter(int& argc, char** argv) {
    MyWinCallstack_Initialize();
    HandleCrashReportSwitch(argc, argv);
    EnsureMyExcept();
    InstallFatalSignalHandlers();
}
