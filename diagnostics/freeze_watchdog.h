#pragma once
// The freeze watchdog: the main thread writes a heartbeat every second (the
// exception handler's 1000 ms timer); the trace thread ends the process when
// the heartbeat is older than the limit. Both use the monotonic clock, so a
// change of the wall clock never ends a healthy program.

#include <atomic>
#include <cstdint>

// Copy of the exception handler's KillFrozenExeSeconds (0 = off). Written by
// the main thread, read by the trace thread.
extern std::atomic<std::int32_t> FreezeTimeoutSeconds;
// The last heartbeat of the main thread: TraceTickCount64() milliseconds of
// the monotonic clock. Written by the main thread, read by the trace thread.
extern std::atomic<std::uint64_t> LastHeartbeat;

// LastHeartbeat := now (the heartbeat timer's tick).
void TraceHeartbeat();
// Stores the limit (a negative value as 0) and, with it, a fresh heartbeat;
// what the KillFrozenExeSeconds setter does besides its timer.
void SetFreezeTimeout(std::int32_t seconds);

// True when the limit is above 0 and the whole seconds between now and the
// heartbeat (absolute, truncated) exceed it. A limit of 120 with a heartbeat
// 121 s old is frozen; 120 s old is not.
bool IsMainThreadFrozen(std::int32_t limitSeconds, std::uint64_t nowTicks, std::uint64_t heartbeatTicks);

// One watchdog check on the trace thread: when the main thread is frozen,
// the decoded trace text goes to the developer hook as "KILL FROZEN APP" and
// the process ends at once with exit code 0 (no clean-up).
void CheckFrozenMainThread();
