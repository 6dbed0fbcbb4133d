#include "engine/check/check_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "engine/engine_state.h"

namespace {

TEST(CheckLock, FlagIsSharedWithWorkerThreads) {
    ResetEngineState();
    EXPECT_FALSE(IsCheckAborted());

    // Workers poll while the main thread requests the abort.
    std::atomic<int> sawAbort{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 6; ++i)
        workers.emplace_back([&sawAbort] {
            while (!IsCheckAborted()) std::this_thread::yield();
            ++sawAbort;
        });
    SetCheckAbort(true);
    for (auto& t : workers) t.join();
    EXPECT_EQ(sawAbort.load(), 6);

    // The flag stays set until it is cleared (the next check) or reset.
    EXPECT_TRUE(IsCheckAborted());
    SetCheckAbort(false);
    EXPECT_FALSE(IsCheckAborted());
    SetCheckAbort(true);
    ResetEngineState();
    EXPECT_FALSE(IsCheckAborted());
}

TEST(CheckLock, CallableWhileTheLockIsHeld) {
    ResetEngineState();
    // The lock is reentrant: code already holding it may set and read.
    TMyLockGuard held(Engine().CheckLock);
    SetCheckAbort(true);
    EXPECT_TRUE(IsCheckAborted());
    SetCheckAbort(false);
}

TEST(CheckLock, ACleanFlagIsReadWithoutWaitingForTheLock) {
    ResetEngineState();
    SetCheckAbort(true);
    SetCheckAbort(false);
    // Another thread holds the lock: a worker polling a flag that is not
    // set goes on at once instead of queueing behind it.
    std::promise<void> release;
    std::promise<void> held;
    std::thread holder([&] {
        TMyLockGuard guard(Engine().CheckLock);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    auto read = std::async(std::launch::async, [] { return IsCheckAborted(); });
    const bool answered = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    release.set_value();
    holder.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(read.get());
}

}  // namespace
