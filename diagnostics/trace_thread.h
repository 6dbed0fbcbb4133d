#pragma once
// The program's one trace thread. It carries out the commands a developer
// tool sends to it and is the freeze watchdog: once a second it takes at
// most one command from its command socket and checks the main thread's
// heartbeat (see freeze_watchdog.h); then it waits up to 1000 ms for its
// stop event.
//
// Commands arrive on the command socket (trace_command_socket.h), an
// abstract Unix datagram socket named "com.tollav.mytrace." + the trace
// thread's id, so an outside tool finds the thread without knowing the
// process. The socket exists when TraceWindowEnabled is set and an owner is
// given to StartTraceThread.

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/freeze_watchdog.h"
#include "diagnostics/trace_log_text.h"

class QObject;

// Copy of the exception handler's myTraceWindow option (initially true).
// Written by the main thread; read when the trace thread starts.
extern bool TraceWindowEnabled;

// Main thread only (else only recorded on a developer machine). Starts the
// trace thread unless it runs; with TraceWindowEnabled and an owner it also
// opens the command socket. Returns when the thread's id is known. A second
// call while the thread runs does nothing.
void StartTraceThread(QObject* owner);
// Main thread only. Stops the thread (signals its stop event, waits until it
// has ended) and closes the command socket. Does nothing when none runs.
void StopTraceThread();
// True between StartTraceThread and StopTraceThread.
bool TraceThreadRunning();
// The trace thread's system id; 0 while none runs.
std::uint32_t TraceThreadId();
// "com.tollav.mytrace." + the trace thread's id in decimal while the command
// socket is open; '' otherwise.
std::string TraceWindowCaption();

// The trace file: TraceTempPath() + "tollav_tracelog.dat" (computed once;
// '' when the private temp folder cannot be made safe).
std::string GetTraceFileName();
// Writes a file of the private temp folder like TraceWriteFile (4 attempts,
// a fresh file that replaces the name, so a reader never sees half a file),
// but never through a symbolic link: a link in its place is a failed write.
bool TraceWriteFileNoFollow(const std::string& name, std::string_view bytes);

// The command codes (the LPARAM of a command; WPARAM is not read).
inline constexpr std::int64_t TraceCommandWriteTraceFile = 1;
inline constexpr std::int64_t TraceCommandTracePointsShow = 100;
inline constexpr std::int64_t TraceCommandTracePointsDisable = 101;
inline constexpr std::int64_t TraceCommandTracePointsInfo = 102;
inline constexpr std::int64_t TraceCommandResetProfiler = 103;
// Carries out one command on the calling thread (the trace thread calls it
// for each command it takes): 1 writes BuildTraceText(true, true) to the
// trace file; 100 and 102 show "mytrace not embedded in sourcecode"; 101
// writes "disabled" to the trace file, then shows that box; 103 resets the
// profiler; anything else does nothing.
void RunTraceCommand(std::int64_t wparam, std::int64_t lparam);
// Under TraceLock: frees the global profiler and creates a new one.
void ResetProfiler();
