#include "foundation/module_startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "foundation/critical_section.h"
#include "foundation/my_timeout.h"

namespace {

// A tick source the test steps by hand.
class FakeClock {
public:
    explicit FakeClock(std::uint64_t start) : now_(start) {}
    TTickSource Source() {
        return [this] { return now_.load(); };
    }
    void Set(std::uint64_t t) { now_ = t; }
    void Advance(std::uint64_t ms) { now_ += ms; }

private:
    std::atomic<std::uint64_t> now_;
};

TEST(MyTimeout, DefaultsForValuesBelowOne) {
    struct StartCase {
        bool seconds;
        int value;
        std::uint64_t expectedSpan;
    };
    const StartCase cases[] = {
        {true, 0, 120000}, {true, -5, 120000}, {true, 1, 1000}, {true, 60, 60000},
        {false, 0, 500},   {false, -1, 500},   {false, 1, 1},   {false, 250, 250},
    };
    for (const auto& c : cases) {
        FakeClock clock(10000);
        TMyTimeout t(clock.Source());
        if (c.seconds)
            t.StartSeconds(c.value);
        else
            t.StartMilliseconds(c.value);
        EXPECT_EQ(t.StartTick(), 10000u);
        EXPECT_EQ(t.Deadline(), 10000u + c.expectedSpan) << c.seconds << " " << c.value;
    }
}

TEST(MyTimeout, NeverStartedNeverTimesOut) {
    FakeClock clock(1);
    TMyTimeout t(clock.Source());
    EXPECT_FALSE(t.IsTimedOut());
    clock.Set(UINT64_MAX);
    EXPECT_FALSE(t.IsTimedOut());
    EXPECT_EQ(t.Deadline(), 0u);
    EXPECT_EQ(t.StartTick(), 0u);
}

TEST(MyTimeout, ExactDeadlineIsNotYetPassed) {
    FakeClock clock(5000);
    TMyTimeout t(clock.Source());
    t.StartMilliseconds(100);
    clock.Set(5099);
    EXPECT_FALSE(t.IsTimedOut());
    clock.Set(5100);
    EXPECT_FALSE(t.IsTimedOut());
    clock.Set(5101);
    EXPECT_TRUE(t.IsTimedOut());
}

TEST(MyTimeout, RestartAfterTimeout) {
    FakeClock clock(1000);
    TMyTimeout t(clock.Source());
    t.StartSeconds(2);
    clock.Advance(2001);
    ASSERT_TRUE(t.IsTimedOut());
    t.StartSeconds(1);
    EXPECT_FALSE(t.IsTimedOut());
    clock.Advance(1000);
    EXPECT_FALSE(t.IsTimedOut());
    clock.Advance(1);
    EXPECT_TRUE(t.IsTimedOut());
}

TEST(MyTimeout, RealClockStartsRunning) {
    TMyTimeout t;
    t.StartSeconds(60);
    EXPECT_GT(t.StartTick(), 0u);
    EXPECT_GE(t.Deadline(), t.StartTick() + 60000u);
    EXPECT_FALSE(t.IsTimedOut());
}

TEST(MyCriticalSection, ReentrantHolderBlocksOthersUntilFullyLeft) {
    TMyCriticalSection cs;
    std::atomic<bool> acquired{false};
    cs.Enter();
    cs.Enter();  // must not block the holder
    EXPECT_EQ(cs.Depth(), 2);

    std::thread other([&] {
        cs.Enter();
        acquired = true;
        cs.Leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired);
    cs.Leave();
    EXPECT_EQ(cs.Depth(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired);  // still held once
    cs.Leave();
    other.join();
    EXPECT_TRUE(acquired);

    cs.Enter();
    EXPECT_EQ(cs.Depth(), 1);
    cs.Leave();
}

TEST(MyCriticalSection, GuardKeepsCountsConsistentAcrossThreads) {
    TMyCriticalSection cs;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                TMyLockGuard outer(cs);
                TMyLockGuard inner(cs);
                ++counter;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(counter, 80000);
}

TEST(MyToolInit, SecondCallKeepsLockAndCounter) {
    EXPECT_TRUE(IsMainThread());
    MyToolInit();
    EXPECT_TRUE(MyToolStarted());
    EXPECT_EQ(MyToolTimestampCounter(), 1);
    EXPECT_TRUE(MyToolSoundEnabled());
    TMyCriticalSection* lock = &MyToolLock();
    MyToolTimestampCounter() = 77;

    MyToolInit();
    EXPECT_EQ(&MyToolLock(), lock);
    EXPECT_EQ(MyToolTimestampCounter(), 77);
    // Test HOME is a private folder without the developer files.
    EXPECT_FALSE(DevMachine());

    bool onOtherThread = true;
    std::thread([&] { onOtherThread = IsMainThread(); }).join();
    EXPECT_FALSE(onOtherThread);
}

}  // namespace
