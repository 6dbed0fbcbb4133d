#pragma once
// The operating-system threads that run check workers. Every task gets a
// thread of its own with a 4 MB stack at the lowest priority, as if the
// thread had been created for it; but a thread whose task has ended waits a
// while for the next one instead of ending, so a check of many rows does not
// create and tear down a thread per row. A task never waits for a busy
// thread: when none is idle, a new one is made. The one exception is a
// thread whose task was declared to be ending (EndingSoon): the next task
// may be handed to it, to start the moment the ending one returns, so that
// no sleeping thread has to be woken for it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// The stack of every check worker.
inline constexpr std::uint32_t kCheckThreadStackSize = 4194304;

class TWorkerThreads {
public:
    // idleTime: how long a thread with nothing to do waits before it ends.
    // maxIdle: how many threads may wait at once; more end at once.
    explicit TWorkerThreads(std::chrono::milliseconds idleTime = std::chrono::seconds(10), std::size_t maxIdle = 16);
    // Idle threads end; running tasks finish on their threads, which then end.
    ~TWorkerThreads();
    TWorkerThreads(const TWorkerThreads&) = delete;
    TWorkerThreads& operator=(const TWorkerThreads&) = delete;

    // Runs task on an idle thread, or on a new one when none is idle. False
    // when no thread could be made (the task has not run).
    bool Run(std::function<void()> task);

    // Threads made so far, and threads waiting for a task now.
    std::size_t ThreadsMade() const;
    std::size_t IdleThreads() const;

    struct TShared;
    struct TThread;

    // Inside a task: the thread it runs on; nullptr on other threads.
    static TThread* CurrentThread();
    // Any thread, while thread's task is still running: that task will
    // return without blocking any more, so the next Run of its pool may hand
    // its task to this thread. Nothing for nullptr.
    static void EndingSoon(TThread* thread);

private:
    std::shared_ptr<TShared> shared_;
};

// The threads of the check workers, made on first use.
TWorkerThreads& CheckWorkerThreads();

// Lowers the calling thread's scheduling priority: its nice value is raised
// by 10 (at most to 19).
void SetCurrentThreadLowestPriority();
