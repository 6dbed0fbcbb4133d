#include "diagnostics/freeze_watchdog.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_log_text.h"
#include "diagnostics/trace_process.h"
#include "diagnostics/trace_time.h"

std::atomic<std::int32_t> FreezeTimeoutSeconds{0};
std::atomic<std::uint64_t> LastHeartbeat{TraceTickCount64()};

void TraceHeartbeat() { LastHeartbeat.store(TraceTickCount64()); }

void SetFreezeTimeout(std::int32_t seconds) {
    // The heartbeat first: the watchdog never sees a new limit with an old beat.
    TraceHeartbeat();
    FreezeTimeoutSeconds.store(seconds < 0 ? 0 : seconds);
}

bool IsMainThreadFrozen(std::int32_t limitSeconds, std::uint64_t nowTicks, std::uint64_t heartbeatTicks) {
    if (limitSeconds <= 0) return false;
    const std::uint64_t diffMs = nowTicks >= heartbeatTicks ? nowTicks - heartbeatTicks : heartbeatTicks - nowTicks;
    return diffMs / 1000 > static_cast<std::uint64_t>(limitSeconds);
}

namespace {

// How long the trace text may take before the process ends without it. A
// main thread frozen while it holds the trace lock would otherwise freeze
// the watchdog too.
constexpr auto kTraceTextWait = std::chrono::seconds(5);

struct TKillNote {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
};

}  // namespace

void CheckFrozenMainThread() {
    if (!IsMainThreadFrozen(FreezeTimeoutSeconds.load(), TraceTickCount64(), LastHeartbeat.load())) return;
    auto note = std::make_shared<TKillNote>();
    std::thread([note] {
        const std::string text = DecodeReportTokens(BuildTraceText(true, true));
        TraceUtilsAssert(false, "KILL FROZEN APP\r\n" + text);
        std::lock_guard<std::mutex> guard(note->lock);
        note->finished = true;
        note->done.notify_all();
    }).detach();
    {
        std::unique_lock<std::mutex> guard(note->lock);
        note->done.wait_for(guard, kTraceTextWait, [&] { return note->finished; });
    }
    TraceTerminateSelf();
}
