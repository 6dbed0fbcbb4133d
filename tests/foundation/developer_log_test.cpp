// The shared-memory debug log on a developer machine and on a user's
// machine: the lines in the buffer, the cut of a long content, the fallback
// file, the viewer probe, a buffer that other processes spoiled, assertions,
// messages and handled exceptions.

#include "foundation/developer_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "diagnostics/exception_reporter_core.h"
#include "foundation/mem_mapped_file.h"
#include "platform/answer_hook.h"
#include "platform/named_lock.h"
#include "platform/shared_memory.h"
#include "support/developer_machine.h"
#include "support/test_support.h"

namespace {

using bvtest::TDeveloperMachine;

// 5,242,880 bytes, the size at which these tests open the log's shared memory.
constexpr std::size_t kBufferSize = 5 * 0x100000;
// A TDateTime counts days, so a second is this fraction of one.
constexpr double kSecond = 1.0 / 86400;

// A type of its own, because the error log is searched for the class name as well as for the
// message.
class ELogTestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "12:00:00 [<program>] " + text + CR LF at the machine's clock (noon).
std::string Line(const std::string& text) { return "12:00:00 [" + TDeveloperMachine::Program() + "] " + text + "\r\n"; }

// The names in a folder ("" entries . and .. left out).
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that can't be opened gives an empty list.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        ::closedir(dir);
    }
    // readdir promises no order, and two listings are compared with each other.
    std::sort(names.begin(), names.end());
    return names;
}

// True when the text holds "$" and 16 upper-case hexadecimal digits.
bool HasAddressLine(const std::string& text) {
    // Tries each "$" in turn. Near the end of the text substr returns fewer than 16 characters,
    // which the size check refuses.
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
        const std::string digits = text.substr(at + 1, 16);
        if (digits.size() == 16 && digits.find_first_not_of("0123456789ABCDEF") == std::string::npos) return true;
    }
    return false;
}

// Writes raw bytes into the channel's buffer, as another process would.
void FillBuffer(const TDeveloperMachine& m, const std::string& bytes) {
    // The buffer is cleared first, so shorter bytes end with a zero; bytes that fill it leave no
    // zero at all. They must not be longer than the buffer. A failed assertion here leaves only
    // this helper, and the calling test goes on.
    TSharedMemory memory;
    ASSERT_TRUE(memory.Open(m.MappingName(), kBufferSize));
    std::memset(memory.Data(), 0, memory.Size());
    std::memcpy(memory.Data(), bytes.data(), bytes.size());
}

// Runs DebugLog on a thread of its own and waits at most 5 s for it.
bool DebugLogReturnsWithin5s(const std::string& text) {
    // The thread owns copies of the text and of the pointer to the promise. If DebugLog hangs,
    // this function returns false and the detached thread can go on without touching variables
    // that are gone.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, text] {
        DebugLog(text);
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

class DebugLogTest : public ::testing::Test {
protected:
    // The error log's reporter, made before any box is counted: it says in
    // one that this program has no call-stack mode.
    static void SetUpTestSuite() {
        // Answers the reporter's own box without recording it, and the hook that was set before is
        // put back afterwards.
        const TAnswerHook old = SetAnswerHook([](const TMessageRequest&) { return 1; });
        EnsureMyExcept();
        SetAnswerHook(old);
    }
    void SetUp() override {
        SetAnswerHook([this](const TMessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override { SetAnswerHook({}); }

    std::vector<std::string> boxes;
};

TEST_F(DebugLogTest, UserMachineCreatesWritesAndStartsNothing) {
    // The viewer exists but the settings file does not.
    TDeveloperMachine m(false);
    ASSERT_FALSE(DevMachine());
    // Taken before the calls, so that a file made by one of them shows up in the second listing.
    const std::vector<std::string> before = Names(m.Folder());
    bvtest::TempDir logs;
    // The error log gets a folder of its own, where a report from DebugLogException would be
    // visible.
    MyExcept->SetLogFileName(logs.File("errors.log"));

    DebugLog("a line");
    DebugLogError("an error");
    DebugAssert(false, "an assertion");
    DebugMessage("a message");
    try {
        throw ELogTestError("caught");
    } catch (const std::exception& e) {
        DebugLogException(e, "step");
    }
    EXPECT_FALSE(IsLogViewerRunning());
    MyExcept->SetLogFileName("");

    // Shared memory, mutex, probe file, processes, log files and boxes are checked one by one,
    // since each could be left behind without the others.
    EXPECT_FALSE(bvtest::SharedObjectExists(m.MappingName()));
    EXPECT_FALSE(bvtest::SharedObjectExists(m.MutexName()));
    EXPECT_EQ(Names(m.Folder()), before);
    EXPECT_EQ(::access(m.NamedProbePath().c_str(), F_OK), -1);
    EXPECT_EQ(bvtest::ProcessesRunning(m.Folder()), 0);
    EXPECT_TRUE(Names(logs.Path()).empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DebugLogTest, LineGoesIntoTheBufferAndTheViewerStarts) {
    TDeveloperMachine m;
    ASSERT_TRUE(DevMachine());
    DebugLog("first line");
    DebugLogError("broken");
    // An error is an ordinary line with "[!] " in front of its text.
    EXPECT_EQ(m.BufferText(), Line("first line") + Line("[!] broken"));
    // The first line found no viewer: it is in the fallback file too.
    EXPECT_EQ(m.FallbackText(), Line("first line"));
    // The clock stands still, so the second call falls within the pause between two probes and
    // starts nothing.
    EXPECT_EQ(m.ViewerStarts(), 1);
}

TEST_F(DebugLogTest, TextIsCutAndEscaped) {
    TDeveloperMachine m;
    // Six characters and 994 letters make exactly 1000, so the cut falls just before the first
    // "y". The tab grows to "#9" only after that.
    const std::string head = "a\tb\r\nc" + std::string(994, 'x');
    DebugLog(head + std::string(500, 'y'));
    EXPECT_EQ(m.BufferText(), Line("Size>1000[!]: a#9b\r\nc" + std::string(994, 'x')));
}

TEST_F(DebugLogTest, LongContentIsCutBeforeTheNextLine) {
    struct Case {
        std::size_t length;
        std::size_t kept;
    };
    // Up to 0x40000 bytes stay whole. Longer content loses its first 0x1FFFF bytes, 131071 in
    // decimal: of 300000 bytes 168929 remain, and a single byte over the limit leaves 131074.
    for (const Case c : {Case{300000, 168929}, Case{0x40000, 0x40000}, Case{0x40001, 0x40001 - 0x1FFFF}}) {
        TDeveloperMachine m;
        std::string content;
        // Counting upwards makes each stretch of the content different, so a cut at the wrong
        // place can't go unnoticed.
        for (std::size_t i = 0; content.size() < c.length; ++i) content += std::to_string(i) + ",";
        content.resize(c.length);
        FillBuffer(m, content);
        DebugLog("next");
        const std::string text = m.BufferText();
        EXPECT_EQ(text.size(), c.kept + Line("next").size()) << c.length;
        EXPECT_EQ(text, content.substr(c.length - c.kept) + Line("next")) << c.length;
    }
}

TEST_F(DebugLogTest, BufferWithoutZeroIsCutNotOverrun) {
    TDeveloperMachine m;
    // No zero byte is left, so a search for the end of the text has to stop at the size of the
    // buffer.
    FillBuffer(m, std::string(kBufferSize, 'z'));
    DebugLog("after");
    TSharedMemory memory;
    ASSERT_TRUE(memory.Open(m.MappingName(), kBufferSize));
    // 5242880 - 131071 leaves 5111809 letters, with room for the new line after them.
    const std::size_t kept = kBufferSize - 0x1FFFF;
    const std::string expected = std::string(kept, 'z') + Line("after");
    ASSERT_EQ(::strnlen(memory.Data(), memory.Size()), expected.size());
    EXPECT_EQ(std::string(memory.Data(), expected.size()), expected);
    // What follows the line has to be zero, or old letters would be read as part of the text.
    EXPECT_EQ(std::string(memory.Data() + expected.size(), kBufferSize - expected.size()),
              std::string(kBufferSize - expected.size(), '\0'));
}

TEST_F(DebugLogTest, ViewerIsProbedAtMostEveryFiveSeconds) {
    TDeveloperMachine m;
    const TDateTime start = m.Now();
    DebugLog("probes");
    m.SetNow(start + 3 * kSecond);
    DebugLog("within 5 s");
    // Exactly five seconds still belong to the pause; only the call at six seconds probes again
    // and starts the viewer a second time.
    m.SetNow(start + 5 * kSecond);
    DebugLog("5 s later");
    EXPECT_EQ(m.ViewerStarts(), 1);
    m.SetNow(start + 6 * kSecond);
    DebugLog("6 s later");
    EXPECT_EQ(m.ViewerStarts(), 2);
    // The fallback file gets just the two lines whose probe found no viewer. The lines at three
    // and five seconds are in the buffer alone.
    EXPECT_EQ(m.FallbackText(), Line("probes") + "12:00:06 [" + TDeveloperMachine::Program() + "] 6 s later\r\n");
}

TEST_F(DebugLogTest, RunningViewerIsNotStartedAgain) {
    TDeveloperMachine m;
    // Holding the probe's lock is what makes a viewer seem to run, so this object has to live
    // until the last check.
    const TNamedFileLock viewer(m.ProbeName());
    ASSERT_EQ(viewer.State(), TNamedLockState::Taken);
    EXPECT_TRUE(IsLogViewerRunning());
    DebugLog("seen by the viewer");
    EXPECT_EQ(m.BufferText(), Line("seen by the viewer"));
    EXPECT_EQ(m.FallbackText(), "");
    EXPECT_EQ(m.ViewerStarts(), 0);
}

TEST_F(DebugLogTest, ProbeReleasesItsLockAtOnce) {
    TDeveloperMachine m;
    EXPECT_FALSE(IsLogViewerRunning());
    // The lock can be taken only if the probe kept no hold on it; a lock kept by a probe would
    // look like a running viewer.
    EXPECT_EQ(TNamedFileLock(m.ProbeName()).State(), TNamedLockState::Taken);
}

TEST_F(DebugLogTest, LineGoesToTheFallbackFileWithoutBuffer) {
    TDeveloperMachine m;
    // A channel that names no possible shared-memory object.
    SetDebugLogSeams({"no/such/channel", m.ProbeName(), [&m] { return m.Now(); }});
    // With the viewer seen as running, the missing buffer is the only reason left for the line to
    // reach the fallback file.
    const TNamedFileLock viewer(m.ProbeName());
    DebugLog("nowhere else");
    EXPECT_EQ(m.FallbackText(), Line("nowhere else"));
}

TEST_F(DebugLogTest, WriterThatDiedHoldingTheMutexBlocksNothing) {
    TDeveloperMachine m;
    DebugLog("before");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child ends while it holds the mutex. _exit runs no destructors, so nothing unlocks
        // it on the way out, and the exit code tells the parent whether the lock was really taken.
        TSharedMutex mutex;
        if (mutex.Open(m.MutexName()) && mutex.Lock()) ::_exit(0);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The first line has to get past the dead holder, and the second shows that the mutex still
    // works after that. The time limit turns a hang into a failed test.
    ASSERT_TRUE(DebugLogReturnsWithin5s("after the holder died"));
    ASSERT_TRUE(DebugLogReturnsWithin5s("and the next"));
    EXPECT_EQ(m.BufferText(), Line("before") + Line("after the holder died") + Line("and the next"));
}

TEST_F(DebugLogTest, FirstLinesOfManyThreadsShareOneBuffer) {
    TDeveloperMachine m;
    const TNamedFileLock viewer(m.ProbeName());
    constexpr int kThreads = 8;
    // Each thread counts itself in and spins until all eight are there, so that their first calls
    // meet while the buffer does not exist yet.
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([i, &waiting] {
            --waiting;
            while (waiting > 0) std::this_thread::yield();
            DebugLog("thread " + std::to_string(i));
        });
    for (auto& t : threads) t.join();
    const std::string text = m.BufferText();
    // The order of the threads is open, so each line is searched for. All the lines have the same
    // length, and the total size therefore rules out a line that is doubled or mixed with another.
    for (int i = 0; i < kThreads; ++i)
        EXPECT_NE(text.find(Line("thread " + std::to_string(i))), std::string::npos) << text;
    EXPECT_EQ(text.size(), kThreads * Line("thread 0").size());
    EXPECT_EQ(m.FallbackText(), "");
}

TEST_F(DebugLogTest, FailedAssertionLogsItsBlockAndStackAndShowsTheText) {
    TDeveloperMachine m;
    const TNamedFileLock viewer(m.ProbeName());
    DebugAssert(false, "said \"no\"\tto\r\n  it ");
    const std::string stars(40, '*');
    const std::string text = m.BufferText();
    // The block is one logged line with breaks inside it: the tab is escaped, while CR LF and the
    // blanks stay as they were.
    const std::string block = Line("QLOG_ASSERT\r\n" + stars + "\r\nQLOG_ASSERT: said \"no\"#9to\r\n  it \r\n\r\n");
    ASSERT_EQ(text.rfind(block, 0), 0u) << text;
    // The stack is whatever stands between the block and the closing line of stars. Its addresses
    // change from run to run, so only its form is checked.
    const std::string stack = text.substr(block.size(), text.size() - block.size() - Line(stars).size());
    EXPECT_EQ(stack.rfind("12:00:00 [" + TDeveloperMachine::Program() + "] $", 0), 0u) << stack;
    EXPECT_TRUE(HasAddressLine(stack)) << stack;
    EXPECT_TRUE(stack.ends_with("\r\n\r\n\r\n")) << stack;
    EXPECT_TRUE(text.ends_with(Line(stars)));
    // The shown text, unlike the logged one, is a single line: quotes become underscores, and the
    // tab and the line break with its blanks each shrink to one blank.
    EXPECT_EQ(m.Messages(), "qlog_ASSERT: said _no_ to it\n");
}

TEST_F(DebugLogTest, PassedAssertionDoesNothing) {
    TDeveloperMachine m;
    DebugAssert(true, "fine");
    // Not even the buffer may be created for a condition that holds.
    EXPECT_FALSE(bvtest::SharedObjectExists(m.MappingName()));
    EXPECT_EQ(m.FallbackText(), "");
    EXPECT_EQ(m.Messages(), "");
    EXPECT_EQ(m.ViewerStarts(), 0);
}

TEST_F(DebugLogTest, MessageArrivesAsOneParameter) {
    TDeveloperMachine m;
    DebugMessage("  a \"b\"\t c\\");
    // Blanks in front are cut off, the tab and the blank after it become one blank, and the
    // backslash at the end does not swallow anything.
    EXPECT_EQ(m.Messages(), "a _b_ c\\\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DebugLogTest, HandledExceptionGoesToTheErrorLog) {
    TDeveloperMachine m;
    bvtest::TempDir logs;
    MyExcept->SetLogFileName(logs.File("errors.log"));
    try {
        throw ELogTestError("lost the connection");
    } catch (const std::exception& e) {
        DebugLogException(e, "TMyWinInet.Get");
    }
    // Ends the use of this file before its folder goes away at the end of the test; MyExcept is
    // shared by the whole suite.
    MyExcept->SetLogFileName("");
    const std::string log = bvtest::ReadFileBytes(logs.File("errors.log"));
    // The second argument of DebugLogException appears as the info line directly below the
    // heading.
    EXPECT_NE(log.find("***** HANDLED EXCEPTION *****\r\n* Info: TMyWinInet.Get\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ELogTestError"), std::string::npos) << log;
    EXPECT_NE(log.find("Message: lost the connection"), std::string::npos) << log;
}

}  // namespace
