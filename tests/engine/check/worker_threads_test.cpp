/*
 * Tests the pool that runs check tasks on its own threads: which stack size and priority they get,
 * when a thread is reused or newly made, and when an idle one ends. Tasks record what they see of
 * their thread in a TTaskLog, on which the test waits, and a TGate holds them at a chosen point. A
 * log entry is made while its task is still running, so tests that depend on reuse also wait until
 * the pool reports the thread as idle.
 */
#include "engine/check/worker_threads.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What a task saw of the thread it ran on.
struct TThreadView {
    pid_t tid = 0;
    // Stays 0 if the attributes cannot be read, which makes the comparison with the expected size
    // fail instead of passing unnoticed.
    std::size_t stackSize = 0;
    int nice = 0;
};

TThreadView ViewOfThisThread() {
    TThreadView view;
    view.tid = static_cast<pid_t>(::syscall(SYS_gettid));
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &view.stackSize);
        pthread_attr_destroy(&attr);
    }
    // On Linux the nice value belongs to the single thread, so asking with the kernel's thread id
    // gives the value of this thread and not of the whole process.
    view.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(view.tid));
    return view;
}

// Counts finished tasks and lets the test wait for them.
class TTaskLog {
public:
    void Add(const TThreadView& view) {
        std::lock_guard guard(lock_);
        views_.push_back(view);
        changed_.notify_all();
    }
    // Returns at once if enough entries are already there, so an entry made before the call is not
    // missed. False means that five seconds went by.
    bool WaitFor(std::size_t count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, 5s, [&] { return views_.size() >= count; });
    }
    // Returns a copy made under the lock, so the caller can read it while tasks go on adding
    // entries.
    std::vector<TThreadView> Views() {
        std::lock_guard guard(lock_);
        return views_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<TThreadView> views_;
};

// Holds tasks until opened.
class TGate {
public:
    void Open() {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // Has no time limit, so a test must open the gate to let its tasks end. Once open it stays
    // open, and later arrivals pass straight through.
    void Pass() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Polls cond for up to 5 s.
template <typename Cond>
bool Eventually(Cond cond) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(WorkerThreads, TasksRunOnAFourMegabyteStackAtTheLowestPriorityAppliedOnce) {
    const int mainNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    TWorkerThreads threads;
    TTaskLog log;
    ASSERT_TRUE(threads.Run([&] { log.Add(ViewOfThisThread()); }));
    ASSERT_TRUE(log.WaitFor(1));
    // Without this wait the second Run could come before the first thread is idle again, and a
    // second thread would be made.
    ASSERT_TRUE(Eventually([&] { return threads.IdleThreads() == 1; }));
    // The second task reuses the thread: its priority is not lowered again.
    ASSERT_TRUE(threads.Run([&] { log.Add(ViewOfThisThread()); }));
    ASSERT_TRUE(log.WaitFor(2));
    const std::vector<TThreadView> views = log.Views();
    EXPECT_EQ(threads.ThreadsMade(), 1u);
    EXPECT_EQ(views[0].tid, views[1].tid);
    EXPECT_NE(views[0].tid, static_cast<pid_t>(::syscall(SYS_gettid)));
    for (const TThreadView& v : views) {
        EXPECT_EQ(v.stackSize, kCheckThreadStackSize);
        // Ten steps below the starting thread, but at most 19, the lowest priority: 0 gives 10,
        // and 12 gives 19. Starting from 0, a second lowering would show up as 19 in the second
        // view.
        EXPECT_EQ(v.nice, std::min(mainNice + 10, 19));
    }
}

// Reads the name from /proc, so it also works for a thread other than the caller. If the thread is
// gone, the result is empty.
std::string ThreadName(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

TEST(WorkerThreads, AWaitingThreadShowsItsStartNameAgainNotThatOfItsLastTask) {
    TWorkerThreads threads;
    TTaskLog log;
    std::string before;
    ASSERT_TRUE(threads.Run([&] {
        const TThreadView view = ViewOfThisThread();
        // Written on the worker and read by the test only after WaitFor. The log's mutex puts the
        // write before the read.
        before = ThreadName(view.tid);
        pthread_setname_np(pthread_self(), "some-task");
        log.Add(view);
    }));
    ASSERT_TRUE(log.WaitFor(1));
    ASSERT_TRUE(Eventually([&] { return threads.IdleThreads() == 1; }));
    EXPECT_NE(before, "some-task");
    EXPECT_EQ(ThreadName(log.Views()[0].tid), before);
}

TEST(WorkerThreads, ATaskNeverWaitsForABusyThread) {
    TWorkerThreads threads;
    TGate gate;
    TTaskLog started;
    TTaskLog ended;
    // Each task waits until all have started: one queued behind another
    // would never start.
    constexpr std::size_t kTasks = 8;
    for (std::size_t i = 0; i < kTasks; ++i)
        ASSERT_TRUE(threads.Run([&] {
            started.Add(ViewOfThisThread());
            gate.Pass();
            ended.Add({});
        }));
    // An expectation and not an assertion, so that on failure the test still goes on to open the
    // gate and release the tasks that did start.
    EXPECT_TRUE(started.WaitFor(kTasks));
    gate.Open();
    ASSERT_TRUE(ended.WaitFor(kTasks));
    EXPECT_EQ(threads.ThreadsMade(), kTasks);
}

TEST(WorkerThreads, IdleThreadsAreKeptUpToTheLimitAndEndAfterTheirIdleTime) {
    // Idle threads end after 200 ms, and at most two are kept waiting. The closed gate keeps all
    // four tasks running together, so four threads are made.
    TWorkerThreads threads(200ms, 2);
    TGate gate;
    TTaskLog ended;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(threads.Run([&] {
            gate.Pass();
            ended.Add({});
        }));
    gate.Open();
    ASSERT_TRUE(ended.WaitFor(4));
    // Two of the four wait for work; the others ended at once.
    ASSERT_TRUE(Eventually([&] { return threads.IdleThreads() == 2; }));
    // Nothing comes: they end too.
    EXPECT_TRUE(Eventually([&] { return threads.IdleThreads() == 0; }));
    // And a new task gets a new thread.
    ASSERT_TRUE(threads.Run([&] { ended.Add({}); }));
    EXPECT_TRUE(ended.WaitFor(5));
    EXPECT_EQ(threads.ThreadsMade(), 5u);
}

TEST(WorkerThreads, ATaskDeclaredEndingHandsItsThreadToTheNextTask) {
    // The test's own thread does not belong to a pool, so there is no current pool thread to
    // return.
    EXPECT_EQ(TWorkerThreads::CurrentThread(), nullptr);
    TWorkerThreads threads;
    TGate gate;
    TTaskLog log;
    std::mutex lock;
    std::condition_variable changed;
    TWorkerThreads::TThread* first = nullptr;
    ASSERT_TRUE(threads.Run([&] {
        {
            std::lock_guard guard(lock);
            first = TWorkerThreads::CurrentThread();
            changed.notify_all();
        }
        gate.Pass();
        log.Add(ViewOfThisThread());
    }));
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, 5s, [&] { return first != nullptr; }));
    }
    // No thread is idle: without the declaration a second one would be made.
    TWorkerThreads::EndingSoon(first);
    // The first task is still held at the gate, so this one is assigned to a busy thread and can
    // start only after Open. Equal thread ids in the log prove the handover.
    ASSERT_TRUE(threads.Run([&] { log.Add(ViewOfThisThread()); }));
    gate.Open();
    ASSERT_TRUE(log.WaitFor(2));
    const std::vector<TThreadView> views = log.Views();
    EXPECT_EQ(views[0].tid, views[1].tid);
    EXPECT_EQ(threads.ThreadsMade(), 1u);

    // Declared ending with nothing to follow: it waits for work as usual.
    TWorkerThreads::TThread* again = nullptr;
    ASSERT_TRUE(Eventually([&] { return threads.IdleThreads() == 1; }));
    ASSERT_TRUE(threads.Run([&] {
        again = TWorkerThreads::CurrentThread();
        log.Add(ViewOfThisThread());
    }));
    ASSERT_TRUE(log.WaitFor(3));
    EXPECT_EQ(again, first);
    ASSERT_TRUE(Eventually([&] { return threads.IdleThreads() == 1; }));
    EXPECT_EQ(threads.ThreadsMade(), 1u);
}

TEST(WorkerThreads, TasksStillRunningWhenThePoolGoesAwayFinish) {
    TGate gate;
    TTaskLog ended;
    {
        // The pool is destroyed at the end of this block while its task still waits at the gate. A
        // destructor that waited for the task would hang here, since the gate opens only
        // afterwards. The gate and the log are declared outside because the task goes on using
        // them.
        TWorkerThreads threads;
        ASSERT_TRUE(threads.Run([&] {
            gate.Pass();
            ended.Add({});
        }));
    }
    gate.Open();
    EXPECT_TRUE(ended.WaitFor(1));
}

}  // namespace
