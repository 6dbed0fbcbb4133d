#pragma once
// A reentrant lock with a nesting counter: every lock of our own code.

#include <mutex>

class TMyCriticalSection {
public:
    TMyCriticalSection() = default;
    TMyCriticalSection(const TMyCriticalSection&) = delete;
    TMyCriticalSection& operator=(const TMyCriticalSection&) = delete;

    // Waits for the lock (at once when this thread holds it already), then depth + 1.
    void Enter();
    // Depth - 1, then releases one level.
    void Leave();
    // Number of Enter calls of the current holder not yet matched by Leave.
    // Only meaningful to the holder.
    int Depth() const { return depth_; }

    // Standard Lockable names so std::lock_guard / std::unique_lock work.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex inner_;
    int depth_ = 0;
};

// Scoped Enter/Leave.
class TMyLockGuard {
public:
    explicit TMyLockGuard(TMyCriticalSection& cs) : cs_(cs) { cs_.Enter(); }
    ~TMyLockGuard() { cs_.Leave(); }
    TMyLockGuard(const TMyLockGuard&) = delete;
    TMyLockGuard& operator=(const TMyLockGuard&) = delete;

private:
    TMyCriticalSection& cs_;
};
