#pragma once
// The reporter module's start, called at the top of main() right after
// developer mode, the system information's start time and the tracer: the
// call-stack mode (which ends a second instance there), the crash-report
// mode (which ends there too), then the reporter MyExcept and the handlers
// of fatal signals. Needs no display and no application object.

// argc and argv are those of main() (the crash-report mode makes its own
// application object from them).
void StartExceptionReporter(int& argc, char** argv);
