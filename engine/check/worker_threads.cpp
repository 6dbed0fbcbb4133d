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

// One thread's mailbox: the next task handed to it, while it waits or while
// its current task is ending.
struct TWorkerThreads::TThread {
    TShared* shared = nullptr;
    std::condition_variable wake;
    std::function<void()> next;
    bool ending = false;
};

struct TWorkerThreads::TShared {
    std::chrono::milliseconds idleTime;
    std::size_t maxIdle = 0;
    mutable std::mutex lock;
    // The waiting threads, the one that waited longest first.
    std::vector<TThread*> idle;
    // Threads whose task is ending and blocks no more.
    std::vector<TThread*> ending;
    std::size_t made = 0;
    bool stopping = false;
};

namespace {

thread_local TWorkerThreads::TThread* t_thread = nullptr;

// What a new thread starts with.
struct TThreadStart {
    std::shared_ptr<TWorkerThreads::TShared> shared;
    std::function<void()> task;
};

void Unlist(std::vector<TWorkerThreads::TThread*>& list, TWorkerThreads::TThread* thread) {
    const auto it = std::find(list.begin(), list.end(), thread);
    if (it != list.end()) list.erase(it);
}

void* WorkerThreadMain(void* arg) {
    const std::unique_ptr<TThreadStart> start(static_cast<TThreadStart*>(arg));
    const std::shared_ptr<TWorkerThreads::TShared> shared = std::move(start->shared);
    TWorkerThreads::TThread self;
    self.shared = shared.get();
    self.next = std::move(start->task);
    t_thread = &self;
    SetCurrentThreadLowestPriority();
    // A task names the thread after itself; a waiting thread shows the name
    // it started with again, not that of a task that has ended.
    char startName[16] = {};
    pthread_getname_np(pthread_self(), startName, sizeof startName);
    std::unique_lock guard(shared->lock);
    for (;;) {
        std::function<void()> task = std::move(self.next);
        self.next = nullptr;
        guard.unlock();
        task();
        task = nullptr;
        pthread_setname_np(pthread_self(), startName);
        guard.lock();
        if (self.ending) {
            self.ending = false;
            Unlist(shared->ending, &self);
        }
        // A task was handed over while this one was ending.
        if (self.next) continue;
        if (shared->stopping || shared->idle.size() >= shared->maxIdle) break;
        shared->idle.push_back(&self);
        // Run() takes the thread out of the list and fills in its task under
        // the lock, so after the wait it is either listed or has a task.
        self.wake.wait_for(guard, shared->idleTime, [&] { return self.next || shared->stopping; });
        if (!self.next) {
            Unlist(shared->idle, &self);
            break;
        }
    }
    t_thread = nullptr;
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
    for (TThread* thread : shared_->idle) thread->wake.notify_one();
}

bool TWorkerThreads::Run(std::function<void()> task) {
    {
        std::lock_guard guard(shared_->lock);
        // A thread whose task is ending takes the next one without a wake-up.
        if (!shared_->ending.empty()) {
            TThread* thread = shared_->ending.front();
            shared_->ending.erase(shared_->ending.begin());
            thread->ending = false;
            thread->next = std::move(task);
            return true;
        }
        if (!shared_->idle.empty()) {
            // The thread that waited least is the likeliest to be warm.
            TThread* thread = shared_->idle.back();
            shared_->idle.pop_back();
            thread->next = std::move(task);
            thread->wake.notify_one();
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

TWorkerThreads::TThread* TWorkerThreads::CurrentThread() { return t_thread; }

void TWorkerThreads::EndingSoon(TThread* thread) {
    if (thread == nullptr) return;
    TShared& shared = *thread->shared;
    std::lock_guard guard(shared.lock);
    if (thread->ending || thread->next || shared.stopping) return;
    thread->ending = true;
    shared.ending.push_back(thread);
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
