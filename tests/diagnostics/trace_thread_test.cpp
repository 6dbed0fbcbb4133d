// The trace thread and its command socket: start and stop, the socket's
// name, the commands a developer tool sends (from our user only), the trace
// file written without following links, and the trace text.

#include <gtest/gtest.h>

#include <QObject>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/profiler.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_command_socket.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_thread.h"
#include "platform/answer_hook.h"
#include "support/test_support.h"

namespace {

// The smallest thread object the tracer accepts here: it supplies just the class name.
class TLogThread : public TTracedThread {
public:
    std::string ClassName() const override { return "TLogThread"; }
};

// lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
// missing.
bool FileExists(const std::string& name) {
    struct stat st{};
    return ::lstat(name.c_str(), &st) == 0;
}

// Looks every 50 ms and once more after the deadline, so a file that appears during the last sleep
// still counts.
bool WaitForFile(const std::string& name, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (FileExists(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return FileExists(name);
}

// Gives each test a clean start: no trace file, the command socket enabled, and message boxes
// recorded instead of shown. The tracer itself is set up once for the suite and shared by its
// tests.
class TraceThreadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The trace file lies in the private temp folder below TMPDIR: give
        // this test its own, before the name is first computed.
        static bvtest::TempDir tmp;
        ::setenv("TMPDIR", tmp.Path().c_str(), 1);
        MyTraceInit();
    }
    void SetUp() override {
        TraceWindowEnabled = true;
        // The hook can run on the trace thread while the test reads the list, so both sides take
        // lock_.
        previous_ = SetAnswerHook([this](const TMessageRequest& r) {
            std::lock_guard<std::mutex> guard(lock_);
            boxes_.push_back(r.text);
            return IDOK;
        });
        ::unlink(GetTraceFileName().c_str());
    }
    void TearDown() override {
        // The thread stops before the old hook returns: the recording hook captures this fixture,
        // and a command still being carried out could call it.
        StopTraceThread();
        SetAnswerHook(previous_);
        TraceWindowEnabled = true;
    }
    std::vector<std::string> Boxes() {
        // Returns a copy made under the lock, so callers can compare it while further boxes
        // arrive.
        std::lock_guard<std::mutex> guard(lock_);
        return boxes_;
    }

    QObject owner_;
    TAnswerHook previous_;
    std::mutex lock_;
    std::vector<std::string> boxes_;
};

TEST_F(TraceThreadTest, TraceFileLiesInThePrivateTempFolder) {
    const std::string name = GetTraceFileName();
    ASSERT_FALSE(TraceTempPath().empty());
    EXPECT_EQ(name, TraceTempPath() + "tollav_tracelog.dat");
}

// Follows the state through one life of the thread: the id is 0 before the start, a second start
// keeps the first thread, and after the stop the caption is empty and the socket no longer accepts
// a datagram.
TEST_F(TraceThreadTest, StartsOnceAndStops) {
    EXPECT_FALSE(TraceThreadRunning());
    EXPECT_EQ(TraceThreadId(), 0u);
    StartTraceThread(&owner_);
    ASSERT_TRUE(TraceThreadRunning());
    const std::uint32_t id = TraceThreadId();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, MainTraceThreadId());
    EXPECT_TRUE(IsThreadAlive(id));
    EXPECT_EQ(TraceWindowCaption(), "com.tollav.mytrace." + std::to_string(id));

    StartTraceThread(&owner_);
    EXPECT_EQ(TraceThreadId(), id) << "a second start does nothing";

    StopTraceThread();
    EXPECT_FALSE(TraceThreadRunning());
    EXPECT_EQ(TraceWindowCaption(), "");
    EXPECT_FALSE(IsThreadAlive(id));
    EXPECT_FALSE(SendTraceCommand("com.tollav.mytrace." + std::to_string(id), 0, 1))
        << "the socket closes with the thread";
    StopTraceThread();  // again: nothing
}

// The thread runs in both cases; what is left out is the socket, which shows as an empty caption.
// It needs an owner as well as TraceWindowEnabled.
TEST_F(TraceThreadTest, NoCommandSocketWithoutOwnerOrWhenDisabled) {
    StartTraceThread(nullptr);
    EXPECT_TRUE(TraceThreadRunning());
    EXPECT_EQ(TraceWindowCaption(), "");
    StopTraceThread();

    TraceWindowEnabled = false;
    StartTraceThread(&owner_);
    EXPECT_TRUE(TraceThreadRunning());
    EXPECT_EQ(TraceWindowCaption(), "");
}

TEST_F(TraceThreadTest, DatagramZeroOneWritesTheTraceFileAndOneZeroDoesNothing) {
    // A traced worker shows up in the trace text.
    TLogThread worker;
    // One mutex and condition variable serve both directions: the worker reports that it has its
    // name, then the test tells it to leave.
    std::mutex m;
    std::condition_variable cv;
    bool named = false, leave = false;
    std::uint32_t workerId = 0;
    std::thread t([&] {
        // Written before named is set under the mutex, so the test may read it without a lock once
        // its wait has ended.
        workerId = CurrentTraceThreadId();
        TraceThreadEnter(&worker);
        TraceThreadSetName(&worker, "request");
        {
            std::unique_lock<std::mutex> guard(m);
            named = true;
            cv.notify_all();
            // Keeps the worker registered until the trace text has been written; after
            // TraceThreadLeave it would no longer count as a traced thread.
            cv.wait(guard, [&] { return leave; });
        }
        TraceThreadLeave();
    });
    {
        std::unique_lock<std::mutex> guard(m);
        cv.wait(guard, [&] { return named; });
    }

    StartTraceThread(&owner_);
    const std::string name = TraceWindowCaption();
    ASSERT_FALSE(name.empty());
    const std::string file = GetTraceFileName();

    ASSERT_TRUE(SendTraceCommand(name, 1, 0));
    // Passes come about a second apart, so 2.5 seconds leave time for the command to be taken. A
    // shorter wait could succeed merely because nothing had looked yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(FileExists(file)) << "WPARAM 1, LPARAM 0 is no command";

    ASSERT_TRUE(SendTraceCommand(name, 0, 1));
    ASSERT_TRUE(WaitForFile(file, 10));
    // Reading as soon as the name exists is enough, because the file is put in place whole;
    // AReaderNeverSeesHalfATraceFile checks that.
    const std::string text = bvtest::ReadFileBytes(file);
    EXPECT_EQ(text.rfind("===== TRACE-LOG =====\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n===== THREADS =====\r\n"), std::string::npos) << text;
    char line[32];
    // The id is cut to its last eight decimal digits and padded with zeros: 1234 gives "#00001234:
    // ".
    std::snprintf(line, sizeof line, "#%08u: ", workerId % 100000000u);
    EXPECT_NE(text.find(line), std::string::npos) << "the worker's line";
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask 0077 covers the permission bits of the group and of all others; each must be clear.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "no access for others";

    {
        std::lock_guard<std::mutex> guard(m);
        // The worker must be released before join, or the test would wait forever.
        leave = true;
    }
    cv.notify_all();
    t.join();
}

// Both datagrams are queued before the clock starts. Each command shows one box, so the time until
// the second box shows whether they were handled in one pass or two.
TEST_F(TraceThreadTest, CommandsAreCarriedOutOnePerPass) {
    StartTraceThread(&owner_);
    const std::string name = TraceWindowCaption();
    ASSERT_TRUE(SendTraceCommand(name, 0, 100));
    ASSERT_TRUE(SendTraceCommand(name, 0, 102));
    const auto start = std::chrono::steady_clock::now();
    while (Boxes().size() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "mytrace not embedded in sourcecode");
    // The second command waits for the next pass (about a second later).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
}

// Calls RunTraceCommand directly, without thread or socket, so each effect can be checked as soon
// as the call returns.
TEST_F(TraceThreadTest, CommandTable) {
    const std::string file = GetTraceFileName();

    RunTraceCommand(0, 101);
    EXPECT_EQ(bvtest::ReadFileBytes(file), "disabled");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"mytrace not embedded in sourcecode"});

    // None of these values is a command: the file must keep the text that 101 wrote, and no second
    // box may appear.
    for (const std::int64_t nothing : {0, 2, 99, 104, -1}) RunTraceCommand(0, nothing);
    EXPECT_EQ(bvtest::ReadFileBytes(file), "disabled");
    EXPECT_EQ(Boxes().size(), 1u);

    // 103 replaces the profiler by an empty one.
    GlobalProfiler()->Timers().Add();
    // The added timer proves that the zero after command 103 comes from the replacement and not
    // from a profiler that was empty anyway.
    ASSERT_EQ(GlobalProfiler()->Timers().Count(), 1);
    RunTraceCommand(0, 103);
    ASSERT_NE(GlobalProfiler(), nullptr);
    EXPECT_EQ(GlobalProfiler()->Timers().Count(), 0);
    EXPECT_FALSE(GlobalProfiler()->AutoOutputDebug);
}

TEST_F(TraceThreadTest, AReaderNeverSeesHalfATraceFile) {
    // One thread keeps replacing the trace file with texts of different
    // sizes while this one reads it: every read is one text, whole.
    const std::string file = GetTraceFileName();
    // Different letters and lengths make a cut or mixed read match neither text.
    const std::string texts[] = {std::string(300000, 'a'), std::string(200000, 'b')};
    // The first write comes before the writer starts, so the reader never meets a missing file,
    // which would count as torn.
    ASSERT_TRUE(TraceWriteFileNoFollow(file, texts[0]));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) TraceWriteFileNoFollow(file, texts[i % 2]);
        done = true;
    });
    int reads = 0, torn = 0;
    while (!done) {
        const std::string seen = bvtest::ReadFileBytes(file);
        ++reads;
        if (seen != texts[0] && seen != texts[1]) ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

TEST_F(TraceThreadTest, TraceFileIsNeverWrittenThroughALink) {
    bvtest::TempDir elsewhere;
    const std::string target = elsewhere.File("victim.txt");
    bvtest::WriteFileBytes(target, "keep me");
    const std::string file = GetTraceFileName();
    // SetUp has removed any old trace file, so the link can take its name. Command 1 then has to
    // write the trace at a path that leads to the target.
    ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    RunTraceCommand(0, 1);
    EXPECT_EQ(bvtest::ReadFileBytes(target), "keep me");
    ::unlink(file.c_str());
}

// A payload is two whole numbers, signs allowed, with one or more blanks between them; a final
// line break is accepted. Anything left over, or a number too large for 64 bits, refuses the whole
// payload.
TEST(TraceCommandSocketTest, ParsesWparamAndLparam) {
    struct Case {
        std::string payload;
        std::optional<std::pair<std::int64_t, std::int64_t>> command;
    };
    const std::vector<Case> table = {
        {"0 1", std::make_pair(0, 1)},
        {"1 0", std::make_pair(1, 0)},
        {"12 103\n", std::make_pair(12, 103)},
        {"0  101", std::make_pair(0, 101)},
        {"-1 -2", std::make_pair(-1, -2)},
        {"1", std::nullopt},
        {"", std::nullopt},
        {"a 1", std::nullopt},
        {"0 1x", std::nullopt},
        {"0 1 2", std::nullopt},
        {"0 99999999999999999999", std::nullopt},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.payload);
        const auto parsed = ParseTraceCommand(c.payload);
        // Stops the case here if just one side has a value, since the lines below read both.
        ASSERT_EQ(parsed.has_value(), c.command.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->wparam, c.command->first);
            EXPECT_EQ(parsed->lparam, c.command->second);
        }
    }
}

TEST(TraceCommandSocketTest, NameCarriesTheThreadId) {
    EXPECT_EQ(TraceCommandSocketName(1234), "com.tollav.mytrace.1234");
}

TEST(TraceCommandSocketTest, TakesOneCommandAtATimeAndDropsOtherUsers) {
    TTraceCommandSocket socket;
    // The process id keeps test runs at the same time from claiming the same name.
    const std::string name = "com.tollav.mytrace.test." + std::to_string(::getpid());
    ASSERT_TRUE(socket.Open(name));
    EXPECT_FALSE(socket.TakeCommand().has_value()) << "nothing waiting: no block, no command";

    // Only root can switch to another user, so without it this part is skipped.
    if (::geteuid() == 0) {
        // A datagram of another user is taken and dropped.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: after setuid the process would no longer have the right to
            // change it. Exit code 2 marks a failed switch, 1 a failed send. _exit leaves without
            // running the test program's own cleanup in the child.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            ::_exit(SendTraceCommand(name, 0, 1) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Without this check the empty result below would prove nothing, as the datagram might
        // never have been sent.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user could send";
        EXPECT_FALSE(socket.TakeCommand().has_value());
    }

    ASSERT_TRUE(SendTraceCommand(name, 0, 1));
    ASSERT_TRUE(SendTraceCommand(name, 7, 103));
    // Commands come out in the order they were sent, one for each call, and both numbers arrive
    // unchanged.
    auto first = socket.TakeCommand();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->wparam, 0);
    EXPECT_EQ(first->lparam, 1);
    auto second = socket.TakeCommand();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->wparam, 7);
    EXPECT_EQ(second->lparam, 103);
    EXPECT_FALSE(socket.TakeCommand().has_value());

    TTraceCommandSocket clash;
    // A second socket cannot take over a name in use; once the first is closed, the same object
    // can open it.
    EXPECT_FALSE(clash.Open(name)) << "the name is taken";
    socket.Close();
    EXPECT_TRUE(clash.Open(name));
}

}  // namespace
