#include "engine/check/worker_threads.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

void SetCurrentThreadLowestPriority() {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0) return;
    ::setpriority(PRIO_PROCESS, tid, std::min(current + 10, 19));
}

namespace {

// One thread's mailbox: the task handed to it while it waits.
struct TSlot {
    std::condition_variable wake;
    std::function<void()> task;
};

// Thread attributes with the workers' stack, destroyed with the object.
class TThreadAttributes {
public:
    TThreadAttributes() {
        ok_ = pthread_attr_init(&attr_) == 0;
        if (!ok_) return;
        ok_ = pthread_attr_setstacksize(&attr_, kCheckThreadStackSize) == 0 &&
              pthread_attr_setdetachstate(&attr_, PTHREAD_CREATE_DETACHED) == 0;
    }
    ~TThreadAttributes() { pthread_attr_destroy(&attr_); }
    TThreadAttributes(const TThreadAttributes&) = delete;
    TThreadAttributes& operator=(const TThreadAttributes&) = delete;
    const pthread_attr_t* Get() const { return ok_ ? &attr_ : nullptr; }

private:
    pthread_attr_t attr_{};
    bool ok_ = false;
};

}  // namespace

struct TWorkerThreads::TShared {
    std::chrono::milliseconds idleTime;
    std::size_t maxIdle = 0;
    mutable std::mutex lock;
    // The waiting threads, the one that waited longest first.
    std::vector<TSlot*> idle;
    std::size_t made = 0;
    bool stopping = false;
};

namespace {

// What a new thread starts with; it owns the thread's slot.
struct TThreadStart {
    std::shared_ptr<TWorkerThreads::TShared> shared;
    std::function<void()> task;
};

void* WorkerThreadMain(void* arg) {
    const std::unique_ptr<TThreadStart> start(static_cast<TThreadStart*>(arg));
    const std::shared_ptr<TWorkerThreads::TShared> shared = std::move(start->shared);
    TSlot slot;
    slot.task = std::move(start->task);
    SetCurrentThreadLowestPriority();
    for (;;) {
        slot.task();
        std::unique_lock guard(shared->lock);
        slot.task = nullptr;
        if (shared->stopping || shared->idle.size() >= shared->maxIdle) break;
        shared->idle.push_back(&slot);
        // Run() takes the slot out of the list and fills its task under the
        // lock, so after the wait the slot is either listed or has a task.
        slot.wake.wait_for(guard, shared->idleTime, [&] { return slot.task || shared->stopping; });
        if (!slot.task) {
            shared->idle.erase(std::find(shared->idle.begin(), shared->idle.end(), &slot));
            break;
        }
    }
    return nullptr;
}

}  // namespace

TWorkerThreads::TWorkerThreads(std::chrono::milliseconds idleTime, std::size_t maxIdle)
    : shared_(std::make_shared<TShared>()) {
    shared_->idleTime = idleTime;
    shared_->maxIdle = maxIdle;
}

TWorkerThreads::~TWorkerThreads() {
    std::lock_guard guard(shared_->lock);
    shared_->stopping = true;
    for (TSlot* slot : shared_->idle) slot->wake.notify_one();
}

bool TWorkerThreads::Run(std::function<void()> task) {
    {
        std::lock_guard guard(shared_->lock);
        if (!shared_->idle.empty()) {
            // The thread that waited least is the likeliest to be warm.
            TSlot* slot = shared_->idle.back();
            shared_->idle.pop_back();
            slot->task = std::move(task);
            slot->wake.notify_one();
            return true;
        }
        ++shared_->made;
    }
    static const TThreadAttributes attributes;
    auto start = std::make_unique<TThreadStart>(TThreadStart{shared_, std::move(task)});
    pthread_t thread{};
    if (attributes.Get() == nullptr || pthread_create(&thread, attributes.Get(), &WorkerThreadMain, start.get()) != 0) {
        std::lock_guard guard(shared_->lock);
        --shared_->made;
        return false;
    }
    // The thread owns it now.
    start.release();
    return true;
}

std::size_t TWorkerThreads::ThreadsMade() const {
    std::lock_guard guard(shared_->lock);
    return shared_->made;
}

std::size_t TWorkerThreads::IdleThreads() const {
    std::lock_guard guard(shared_->lock);
    return shared_->idle.size();
}

TWorkerThreads& CheckWorkerThreads() {
    static TWorkerThreads threads;
    return threads;
}
