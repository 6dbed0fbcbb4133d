#pragma once
// The thread tracer: one trace record per live worker thread, so that error
// reports and the trace text can list which threads exist, whether the
// system still knows them, and what each one is called (as a "[$2:" name
// token only). It also owns the diagnostics' module state: the trace lock,
// the module's address map and the global profiler.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "diagnostics/trace_time.h"
#include "diagnostics/traced_thread.h"

class TMyMapFile;
class TProfiler;

struct TMyTrace {
    std::uint32_t ThreadID = 0;
    bool HasException = false;
    std::string Name;  // the name token, '' until named
    std::int32_t Depth = -1;
    std::array<std::int64_t, 100> TracePointStack{};
    std::array<std::int64_t, 100> TracePointData{};
    TTraceDateTime LastActivity = -1;  // -1 = none
    bool Busy = false;
};

// The one re-entrant lock over all trace state.
std::recursive_mutex& TraceLock();

// Creates the module state once (later calls do nothing).
void MyTraceInit();
// Frees the module state (at normal program end).
void MyTraceDone();
bool IsTraceInitialized();

// Called by every worker thread at the start of its run. A worker also gets
// its own alternate signal stack, so that a fatal signal (a stack overflow
// too) is reported from it; it lasts until the leave or the thread's end.
void TraceThreadEnter(TTracedThread* thread);
// Called at the very end of a worker thread's run: drops its record and
// its alternate signal stack.
void TraceThreadLeave();
// Stamps the calling thread's record (creating it when needed); time -1
// removes it.
void TraceThreadSetActivity(TTracedThread* thread, TTraceDateTime time, bool busy);
// Names the calling thread: "<class name>: <text>" (just the class name for
// an empty text); the main thread gets the text itself.
void TraceThreadSetName(TTracedThread* thread, std::string_view text);
// The name token of the main thread or of a traced worker; '' otherwise.
std::string GetThreadNameToken(std::uint32_t threadId);
// The calling thread's own name token ('' as above), read without the trace
// lock and without allocating: the fatal-signal handler names the crashed
// thread with it, whatever lock that thread held.
std::string_view SignalSafeOwnNameToken();
// "[$2:" + TraceMakeChecked(XorWithKey(name, key)) + "]".
std::string MakeThreadNameToken(std::string_view name);

// The calling thread's system id (gettid).
std::uint32_t CurrentTraceThreadId();
// The main thread's id (the process id).
std::uint32_t MainTraceThreadId();
// The thread's system name: the first 15 bytes of the text.
void SetWindowsThreadDescription(pthread_t thread, std::string_view text);
// The system name of a thread of a process ('' when unknown).
std::string GetWindowsThreadDescription(pid_t pid, pid_t tid);
// The thread of this process exists and is not a zombie.
bool IsThreadAlive(std::uint32_t threadId);

using TTracePointCountFunc = std::int32_t (*)(std::int64_t);
using TTracePointNameFunc = std::string (*)(std::int64_t);
// Stores both callbacks and sizes the trace-point counters by count(-1);
// none are allocated when that is not above 0.
void RegisterTracePoints(TTracePointCountFunc countCallback, TTracePointNameFunc nameCallback);
bool TracePointsRegistered();
bool TracePointsAllocated();

// The body of the "===== THREADS =====" section; exceptionThreadId (0 =
// none) marks one thread with "**EXCEPTION**".
std::string BuildThreadsSection(std::uint32_t exceptionThreadId);
// The status label padded with "." to 14 characters ("..": when longer).
std::string PadStatusLabel(std::string_view label);
// The status label of a record at a given now.
std::string ThreadStatusLabel(const TMyTrace& record, TTraceDateTime now);

// The module's address map (none before MyTraceInit).
TMyMapFile* TraceMapFile();
// The global profiler (none before MyTraceInit).
TProfiler* GlobalProfiler();
// (Re)creates the global profiler, without owner and with AutoOutputDebug off.
void CreateGlobalProfiler();
// Number of worker records (for the trace text and tests).
int TraceRegistryCount();
