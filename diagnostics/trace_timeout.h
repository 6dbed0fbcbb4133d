#pragma once
// A lock-protected deadline in whole seconds on the 64-bit millisecond tick
// count, used by the crash dialog's countdown and by run-and-wait.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

using TTraceTickSource = std::function<std::uint64_t()>;

class TMyTraceUtils_Timeout {
public:
    // Tests pass their own tick source to step time exactly.
    explicit TMyTraceUtils_Timeout(TTraceTickSource ticks = {});
    TMyTraceUtils_Timeout(const TMyTraceUtils_Timeout&) = delete;
    TMyTraceUtils_Timeout& operator=(const TMyTraceUtils_Timeout&) = delete;

    // (Re)starts the deadline `seconds` from now; a value below 1 means 120.
    void Start(std::int32_t seconds);
    // -1 once the deadline has passed (also when never started); else the
    // whole seconds left.
    std::int32_t SecondsLeft() const;
    // False while never started; else true once now > deadline.
    bool Expired();

    std::uint64_t Deadline() const { return deadline_.load(); }

private:
    std::uint64_t Now() const;

    TTraceTickSource ticks_;
    std::mutex lock_;
    // Atomic because SecondsLeft reads it without the lock.
    std::atomic<std::uint64_t> deadline_{0};
};
