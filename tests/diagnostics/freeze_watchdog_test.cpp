// The freeze watchdog: the limit rule on the monotonic clock, and whole
// programs whose main thread blocks or keeps beating.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/freeze_watchdog.h"
#include "diagnostics/trace_time.h"

// Checks the rule that decides when the main thread counts as frozen, the setter that arms it, and
// the effect on real processes. The rule is tested as a plain function with made-up clock values.
// For the rest, Start launches a helper program with the given arguments and this process's
// environment, and WaitEnd polls it until it ends or its time is up.
extern char** environ;

namespace {

TEST(FreezeWatchdogTest, FrozenOnlyWhenTheWholeSecondsExceedTheLimit) {
    struct Case {
        std::int32_t limit;
        std::uint64_t now, beat;
        bool frozen;
    };
    // Times are in milliseconds and the limit is in seconds. The difference is cut to whole
    // seconds and must be greater than the limit, so exactly 120 is not frozen yet.
    const std::vector<Case> table = {
        {0, 10'000'000, 0, false},               // off, whatever the heartbeat
        {-5, 10'000'000, 0, false},
        {120, 1'121'000, 1'000'000, true},      // 121 whole seconds
        {120, 1'120'999, 1'000'000, false},     // 120.999 s truncate to 120
        {120, 1'120'000, 1'000'000, false},
        {2, 1'003'000, 1'000'000, true},
        {2, 1'000'000, 1'003'000, true},        // absolute difference
        {2, 1'000'000, 1'000'000, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.now) + " " + std::to_string(c.beat));
        EXPECT_EQ(IsMainThreadFrozen(c.limit, c.now, c.beat), c.frozen);
    }
}

TEST(FreezeWatchdogTest, SetFreezeTimeoutStoresZeroForNegativeAndBeats) {
    // Starts from zero so that the beat made by SetFreezeTimeout can be seen.
    LastHeartbeat.store(0);
    SetFreezeTimeout(-5);
    EXPECT_EQ(FreezeTimeoutSeconds.load(), 0);
    EXPECT_GT(LastHeartbeat.load(), 0u);
    SetFreezeTimeout(120);
    EXPECT_EQ(FreezeTimeoutSeconds.load(), 120);
    const std::uint64_t before = TraceTickCount64();
    TraceHeartbeat();
    EXPECT_GE(LastHeartbeat.load(), before);
    // Turns the limit off again, as it is shared by the whole process.
    SetFreezeTimeout(0);
}

struct TRun {
    pid_t pid = -1;
    std::chrono::steady_clock::time_point start;
};

TRun Start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = BV_FROZEN_MAIN_PROGRAM;
    argv.push_back(program.data());
    // posix_spawn wants writable char pointers. They point into this copy, which must not change
    // before the call.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    TRun run;
    // Taken before the spawn, so the measured time includes the program's start-up.
    run.start = std::chrono::steady_clock::now();
    EXPECT_EQ(::posix_spawn(&run.pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    return run;
}

// Waits for the program's end up to `seconds`; the exit status and the
// seconds it ran, or -1 while it still runs.
std::pair<int, double> WaitEnd(const TRun& run, int seconds) {
    // Counted from the program's start and not from this call, so time spent waiting for another
    // program is included.
    const auto deadline = run.start + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(run.pid, &status, WNOHANG);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
        // This waitpid also reaps the process, so a run that has ended cannot be waited for again.
        // An end by signal gives 128 plus its number, for example 137 for SIGKILL.
        if (r == run.pid) return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), took};
        // Tested after the poll, so even a call past the deadline looks once.
        if (std::chrono::steady_clock::now() >= deadline) return {-1, took};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(FreezeWatchdogTest, FrozenProgramEndsItselfAndOthersRunOn) {
    // All three run side by side.
    const TRun frozen = Start({"2", "block", "30"});
    const TRun off = Start({"0", "block", "30"});
    const TRun beating = Start({"2", "beat", "7"});

    const auto [frozenStatus, frozenTook] = WaitEnd(frozen, 20);
    EXPECT_EQ(frozenStatus, 0) << "the watchdog ends a frozen program with exit code 0";
    EXPECT_GE(frozenTook, 2.0);
    // Well below the 30 passed to the program, so an end by then is not just its block running
    // out.
    EXPECT_LE(frozenTook, 15.0);

    const auto [offStatus, offTook] = WaitEnd(off, 6);
    EXPECT_EQ(offStatus, -1) << "limit 0: still running after " << offTook << " s";
    ::kill(off.pid, SIGKILL);
    ::waitpid(off.pid, nullptr, 0);

    const auto [beatStatus, beatTook] = WaitEnd(beating, 30);
    // Its 7 exceeds the limit of 2, and the 3 differs from the watchdog's exit code 0.
    EXPECT_EQ(beatStatus, 3) << "a beating main thread is never ended (" << beatTook << " s)";
}

}  // namespace
