// A program for the freeze watchdog test. argv[1] is KillFrozenExeSeconds;
// argv[2] is "block" (the main thread stops beating and sleeps) or "beat"
// (the main thread beats every 200 ms). Either way the program ends with
// exit code 3 after argv[3] seconds unless the watchdog ends it first.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "diagnostics/freeze_watchdog.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_thread.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const int limit = std::atoi(argv[1]);
    const std::string mode = argv[2];
    const auto runFor = std::chrono::seconds(std::atoi(argv[3]));

    MyTraceInit();
    SetFreezeTimeout(limit);
    StartTraceThread(nullptr);
    const auto end = std::chrono::steady_clock::now() + runFor;
    if (mode == "beat") {
        while (std::chrono::steady_clock::now() < end) {
            TraceHeartbeat();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    } else {
        std::this_thread::sleep_until(end);
    }
    StopTraceThread();
    MyTraceDone();
    return 3;
}
