// Call stacks of all threads: the grouping of a stack log into thread
// blocks, the thread names of the own registry, the out file, and the
// call-stack mode of a real second process walking a running one.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>

#include <atomic>
#include <thread>

#include "diagnostics/call_stacks.h"
#include "diagnostics/call_stacks_walk.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_text.h"
#include "diagnostics/traced_thread.h"
#include "platform/answer_hook.h"
#include "report_program_runner.h"
#include "support/test_support.h"

namespace {

// The tests compare whole strings and also compute offsets from this length, so it has to equal
// the star line that WriteThreadHeader writes.
const std::string kStars(46, '*');

// Builds headers with the real WriteThreadHeader, so the sample logs follow its format. The exact
// text is pinned once, in HeaderAndFrameLines.
std::string Header(int id, const std::string& name = "") {
    TStackLog log;
    WriteThreadHeader(log, static_cast<std::uint32_t>(id), name);
    return log.Text();
}

// A log as the walk writes it: per thread an empty line, header, frames.
std::string ThreadLog(int id, const std::vector<std::string>& frames, const std::string& name = "") {
    std::string s = "\r\n" + Header(id, name);
    for (const auto& f : frames) s += f + "\r\n";
    return s;
}

// Sample frames for the grouping: addresses of the form 00000001xxxxxxxx count as the program's
// own code, while the 00007F... address stands for a library. One own frame is enough to make the
// whole thread an own thread.
const std::string kOwn = " [x0000000100001234] ";
const std::string kOwn2 = " [x0000000100005678]";
const std::string kLib = " [x00007F0000001000] poll";

TEST(CallStacksFormat, HeaderAndFrameLines) {
    EXPECT_EQ(Header(42, "MAIN THREAD"), kStars + "\r\n* Thread (#42) - MAIN THREAD\r\n" + kStars + "\r\n");
    EXPECT_EQ(Header(7), kStars + "\r\n* Thread (#7)\r\n" + kStars + "\r\n");
    // Addresses are padded to 16 upper-case hex digits, and an empty symbol name leaves no
    // trailing blank: 0x100001234 becomes x0000000100001234.
    EXPECT_EQ(FormatStackFrame(0x100001234ULL, ""), " [x0000000100001234]");
    EXPECT_EQ(FormatStackFrame(0x7f00abcdef01ULL, "poll"), " [x00007F00ABCDEF01] poll");
}

TEST(CallStacksReformat, OwnThreadsFollowTheRestAndExternalOnesAreLeftOut) {
    // Thread 1 mixes a library frame with an own one and is kept, thread 2 has only a library
    // frame and is dropped, and thread 4 is kept for its single own frame. The lone line break
    // between 2 and 3 must not upset the splitting into blocks.
    const std::string log = ThreadLog(1, {kLib, kOwn + "x"}, "MAIN THREAD") + ThreadLog(2, {kLib}) +
                            "\r\n" /* a thread that could not be stopped */ + ThreadLog(3, {}) +
                            ThreadLog(4, {kOwn2});
    const std::string r = ReformatStackLog(log, false);
    // Thread 3 had no frames: its header stays in front; 1 and 4 follow in order.
    const std::string expected = kStars + "\r\n* Thread (#3)\r\n" + kStars + "\r\n\r\n" +
                                 kStars + "\r\n* Thread (#1) - MAIN THREAD\r\n" + kStars + "\r\n" + kLib +
                                 "\r\n" + kOwn + "x\r\n\r\n" + kStars + "\r\n* Thread (#4)\r\n" + kStars + "\r\n" +
                                 kOwn2 + "\r\n\r\n";
    EXPECT_EQ(r, expected);
    EXPECT_EQ(r.find("(#2)"), std::string::npos);
}

TEST(CallStacksReformat, ExternalThreadsFollowUnderTheirOwnHeader) {
    // With the flag set, thread 2 comes first as the only own one, then the line of 56 equals
    // signs, then 1 and 3 in log order with the ExtThread header.
    const std::string log = ThreadLog(1, {kLib}) + ThreadLog(2, {kOwn2}) + ThreadLog(3, {kLib, kLib});
    const std::string r = ReformatStackLog(log, true);
    const std::size_t own = r.find("* Thread (#2)");
    const std::size_t line = r.find(std::string(56, '=') + "\r\n\r\n");
    const std::size_t ext1 = r.find("* ExtThread (#1)");
    const std::size_t ext3 = r.find("* ExtThread (#3)");
    ASSERT_NE(own, std::string::npos);
    ASSERT_NE(line, std::string::npos);
    ASSERT_NE(ext1, std::string::npos);
    ASSERT_NE(ext3, std::string::npos);
    EXPECT_LT(own, line);
    EXPECT_LT(line, ext1);
    EXPECT_LT(ext1, ext3);
    EXPECT_EQ(r.find("* Thread (#1)"), std::string::npos);
}

TEST(CallStacksReformat, BlocksAreAlwaysSeparatedByTwoLineBreaks) {
    const std::string log = ThreadLog(1, {kOwn}) + ThreadLog(2, {kOwn2}) + ThreadLog(3, {kOwn, kLib});
    const std::string r = TrimControls(ReformatStackLog(log, false));
    // Thread 1 is left out because it opens the trimmed text and has nothing in front of it.
    for (int id : {2, 3}) {
        const std::size_t at = r.find("* Thread (#" + std::to_string(id) + ")");
        ASSERT_NE(at, std::string::npos);
        // Header line begins after the stars line, which follows an empty line.
        const std::size_t starsAt = at - 2 - kStars.size();
        EXPECT_EQ(r.substr(starsAt - 4, 4), "\r\n\r\n") << id;
    }
}

TEST(CallStacksReformat, ErrorLineAfterFramesStaysOutsideTheBlock) {
    const std::string log = ThreadLog(5, {kOwn, "Error getting stack trace -> aborted"});
    const std::string r = ReformatStackLog(log, false);
    // A search with rfind from position 0 can match only at the very start, so this is a
    // starts-with test: the error line has moved in front of the block it was logged in.
    EXPECT_EQ(r.rfind("Error getting stack trace -> aborted\r\n\r\n", 0), 0u);
    EXPECT_NE(r.find("* Thread (#5)"), std::string::npos);
}

class TNamedWorker : public TTracedThread {
public:
    std::string ClassName() const override { return "TStackNameWorker"; }
};

// The worker must stay registered while its header is relabelled, so two atomics order the
// threads: tid reports that the name is set, and release lets the worker leave.
TEST(CallStacksRelabel, WorkerHeadersGetTheRegistryToken) {
    MyTraceInit();
    std::atomic<std::uint32_t> tid{0};
    std::atomic<bool> release{false};
    TNamedWorker object;
    std::thread worker([&] {
        TraceThreadEnter(&object);
        TraceThreadSetName(&object, "a long thread name beyond fifteen bytes");
        // Stored last, after the name is registered, because a value other than zero is what the
        // main thread waits for.
        tid = CurrentTraceThreadId();
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        TraceThreadLeave();
    });
    while (tid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string id = std::to_string(tid.load());
    const std::string main = std::to_string(MainTraceThreadId());
    // Three cases in one text: the main thread keeps its label, the worker's cut-off token is
    // replaced by the full one, and an id that the registry does not know keeps its name.
    const std::string text = "* Thread (#" + main + ") - MAIN THREAD\r\n* Thread (#" + id + ") - [$2:cut\r\n" +
                             "* Thread (#99999999) - other";
    const std::string r = RelabelStackThreads(text);
    // These checks are EXPECT and not ASSERT, since an early return would destroy a joinable
    // std::thread and end the whole program.
    EXPECT_NE(r.find("* Thread (#" + main + ") - MAIN THREAD"), std::string::npos);
    EXPECT_NE(r.find("* Thread (#" + id + ") - " + GetThreadNameToken(tid)), std::string::npos);
    EXPECT_NE(r.find("* Thread (#99999999) - other"), std::string::npos);
    release = true;
    worker.join();
}

TEST(CallStacksFiles, OutFileReplacesALinkInsteadOfFollowingIt) {
    bvtest::TempDir dir;
    const std::string target = dir.File("target");
    const std::string out = dir.File("out");
    bvtest::WriteFileBytes(target, "keep");
    ASSERT_EQ(::symlink(target.c_str(), out.c_str()), 0);
    std::string read;
    // Reading through the link is refused too; the same call succeeds below once a regular file
    // has taken its place.
    EXPECT_FALSE(ReadFileNoFollow(out, read));
    ASSERT_TRUE(WriteFileNoFollow(out, "stacks"));
    EXPECT_EQ(bvtest::ReadFileBytes(target), "keep");
    struct stat st{};
    // lstat looks at the path itself, whereas stat would follow a remaining link and report a
    // regular file either way.
    ASSERT_EQ(::lstat(out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_TRUE(ReadFileNoFollow(out, read));
    EXPECT_EQ(read, "stacks");
}

TEST(CallStacksProcess, OwnProcessIsRefusedWithABox) {
    std::vector<std::string> boxes;
    // The hook collects the text of each box and answers at once, so no dialog waits for a user.
    auto old = SetAnswerHook([&](const TMessageRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    EXPECT_EQ(GetProcessStacks(::getpid(), false), "");
    EXPECT_EQ(GetProcessStacks(0, false), "");
    // Restored before the ASSERT below, which may return early; the hook refers to the local
    // vector and must not outlive it.
    SetAnswerHook(old);
    // Both calls return an empty string, but together they show just one box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot generate callstack (self-processing EXE not possible)");
}

TEST(CallStacksProcess, NothingWithoutTheCallStackStart) {
    // This program never ran MyWinCallstack_Initialize.
    EXPECT_FALSE(MyWinCallstackCalled());
    EXPECT_EQ(GetAllThreadStacks(), "");
}

// Each test gets a new fixture object and so its own temporary directory; the started programs use
// separate subdirectories in it.
class CallStacksMode : public ::testing::Test {
protected:
    bvtest::TempDir dir;
};

TEST_F(CallStacksMode, WritesTheStacksOfAnotherRunningProgram) {
    QProcess idle;
    bvtest::StartReportProgram(idle, dir.File("idle"), {"idle"});
    // The walk may begin only after the idle program has reported ready, otherwise its threads
    // might not exist yet.
    ASSERT_TRUE(idle.waitForReadyRead(60000));
    ASSERT_NE(idle.readAllStandardOutput().toStdString().find("ready"), std::string::npos);
    const std::string pid = std::to_string(idle.processId());

    const std::string out = dir.File("stacks.txt");
    const auto run = bvtest::RunReportProgram(dir.File("walker"), {"/pid=\"" + pid + "\"", "/out=\"" + out + "\""});
    // Stopped before the assertions on the walk, so that a failed one does not leave the idle
    // program running.
    idle.kill();
    idle.waitForFinished(10000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string text = bvtest::ReadTextFile(out);
    // On Linux the id of the main thread equals the process id, so the header can be predicted
    // from the pid.
    EXPECT_NE(text.find("* Thread (#" + pid + ") - MAIN THREAD\r\n"), std::string::npos) << text;
    // The worker is named with the first bytes of its token (the system
    // keeps no more); both threads have frames in the program's own code.
    EXPECT_NE(text.find(") - [$2:"), std::string::npos) << text;
    // The first pattern asks for a frame in the 00000001xxxxxxxx range, the second for a frame
    // with a symbol name after the address.
    EXPECT_TRUE(bvtest::Matches(text, R"(\r\n \[x00000001[0-9A-F]{8}\])")) << text;
    EXPECT_TRUE(bvtest::Matches(text, R"(\r\n \[x[0-9A-F]{16}\] \S)")) << text;
    EXPECT_EQ(text.find("ExtThread"), std::string::npos);
}

TEST_F(CallStacksMode, ProcessIdThatIsNoNumberWritesTheErrorLine) {
    const std::string out = dir.File("abc.txt");
    const auto run = bvtest::RunReportProgram(dir.File("r"), {"/pid=\"abc\"", "/out=\"" + out + "\""});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // The comparison covers the whole file: text that is no number is reported as PID 0, with no
    // thread header, and the exit code is still 0.
    EXPECT_EQ(bvtest::ReadTextFile(out), "Error getting callstack (PID=0)");
}

TEST_F(CallStacksMode, ProcessThatIsGoneWritesTheProcessError) {
    // The id of a child that has ended and been reaped.
    const pid_t gone = ::fork();
    // _exit skips the exit handlers and stream buffers inherited from the test program, which
    // would otherwise run or be written twice.
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string out = dir.File("gone.txt");
    const auto run = bvtest::RunReportProgram(dir.File("r"), {"/pid=\"" + std::to_string(gone) + "\"", "/out=\"" + out + "\""});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const std::string text = bvtest::ReadTextFile(out);
    // The failed walk still writes a header, with id 0, and then the error text in place of
    // frames.
    EXPECT_NE(text.find("* Thread (#0)\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Error: could not open process handle."), std::string::npos) << text;
    // The box went to the answer hook (stderr without an event loop).
    EXPECT_NE(run.err.find("Error: could not open process handle."), std::string::npos);
}

TEST_F(CallStacksMode, PidWithoutOutStartsTheProgramNormally) {
    QProcess p;
    // With /pid alone the call-stack mode is not entered, and the ready line of the idle command
    // proves the normal start.
    bvtest::StartReportProgram(p, dir.File("r"), {"/pid=\"1\"", "idle"});
    ASSERT_TRUE(p.waitForReadyRead(60000));
    EXPECT_NE(p.readAllStandardOutput().toStdString().find("ready"), std::string::npos);
    p.kill();
    p.waitForFinished(10000);
}

}  // namespace
