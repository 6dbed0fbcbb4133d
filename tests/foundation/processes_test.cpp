// Starting programs, waiting for them with a deadline, the program file of a
// process, and ending every process of a program file.

#include "foundation/processes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/answer_hook.h"
#include "platform/command_line.h"
#include "platform/processes.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The state letter of /proc/<pid>/stat ('S', 'R', 'Z' ...); 0 when the
// process no longer exists.
char ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Polls (bounded) until the process is gone: ended and reaped.
bool GoneWithin(pid_t pid, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (ProcessState(pid) != 0) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool EndedWithin(TChildProcess& child, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!child.HasEnded()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string ReadWhenWritten(const std::string& path, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.ends_with('\n') || Clock::now() > end) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(RunProgramAndWait, KillsAtTheDeadlineAndReaps) {
    pid_t pid = 0;
    TRunAndWaitSeams seams;
    seams.started = [&](pid_t p) { pid = p; };
    const auto start = Clock::now();
    EXPECT_FALSE(RunProgramAndWait("sleep", "30", 1, true, "", 1, seams));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::seconds(1));
    EXPECT_LT(waited, std::chrono::seconds(10)) << "waited for the program instead of the deadline";
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ProcessState(pid), 0) << "killed but not reaped";
}

TEST(RunProgramAndWait, ProgramLeftRunningIsReapedWhenItEnds) {
    pid_t pid = 0;
    TRunAndWaitSeams seams;
    seams.started = [&](pid_t p) { pid = p; };
    EXPECT_FALSE(RunProgramAndWait("sleep", "2", 1, false, "", 1, seams));
    ASSERT_GT(pid, 0);
    const char state = ProcessState(pid);
    EXPECT_NE(state, 0) << "the program was ended without the kill flag";
    EXPECT_NE(state, 'Z');
    EXPECT_TRUE(GoneWithin(pid, 4500)) << "left as a zombie, state " << ProcessState(pid);
}

TEST(RunProgramAndWait, EndedProgramsAndFailedStarts) {
    EXPECT_TRUE(RunProgramAndWait("true", "", 5, false, "", 1));
    EXPECT_TRUE(RunProgramAndWait("false", "", 5, false, "", 1));  // its exit code does not count
    bvtest::TempDir dir;
    EXPECT_FALSE(RunProgramAndWait(dir.File("missing"), "", 5, false, "", 1));
    EXPECT_FALSE(RunProgramAndWait("true", "", 5, false, dir.File("missing folder"), 1));
}

TEST(RunProgramAndWait, DeadlineInSecondsWithFifteenBelowOne) {
    const struct {
        int timeout;
        std::uint64_t ms;
    } cases[] = {{0, 15000}, {-3, 15000}, {1, 1000}, {20, 20000}};
    for (const auto& c : cases) {
        std::uint64_t now = 1000;
        std::uint64_t first = 0;
        TRunAndWaitSeams seams;
        seams.ticks = [&] {
            now += 100;
            if (first == 0) first = now;
            return now;
        };
        pid_t pid = 0;
        seams.started = [&](pid_t p) { pid = p; };
        EXPECT_FALSE(RunProgramAndWait("sleep", "30", c.timeout, true, "", 1, seams)) << c.timeout;
        // Started at `first`; the deadline is read one tick later.
        EXPECT_GT(now - first, c.ms) << c.timeout;
        EXPECT_LE(now - first, c.ms + 200) << c.timeout;
        EXPECT_EQ(ProcessState(pid), 0) << c.timeout;
    }
}

TEST(RunProgramAndWait, ApplicationEndingStopsTheWait) {
    pid_t pid = 0;
    TRunAndWaitSeams seams;
    seams.started = [&](pid_t p) { pid = p; };
    seams.applicationClosing = [] { return true; };
    EXPECT_TRUE(RunProgramAndWait("sleep", "30", 20, true, "", 1, seams));
    ASSERT_GT(pid, 0);
    EXPECT_NE(ProcessState(pid), 0) << "the program is not ended";
    EXPECT_TRUE(KillProcess(pid));
    EXPECT_TRUE(GoneWithin(pid, 4000));
}

TEST(RunProgramAndWait, ProcessesEventsOnlyOnTheMainThread) {
    bool ranOnMain = false;
    QMetaObject::invokeMethod(
        qApp, [&] { ranOnMain = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(RunProgramAndWait("true", "", 5, false, "", 1));
    EXPECT_TRUE(ranOnMain);

    std::atomic<bool> ranInWorker = false;
    bool workerResult = false;
    QThread* worker = QThread::create([&] {
        QObject context;
        QMetaObject::invokeMethod(
            &context, [&] { ranInWorker = true; }, Qt::QueuedConnection);
        workerResult = RunProgramAndWait("true", "", 5, false, "", 1);
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(workerResult);
    EXPECT_FALSE(ranInWorker) << "events of a worker thread were processed";
}

TEST(RunProgram, MissingFileShowsOneBox) {
    std::vector<TMessageRequest> boxes;
    TAnswerHook old = SetAnswerHook([&](const TMessageRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    bvtest::TempDir dir;
    RunProgram(dir.File("no program"), "/x");
    RunProgram(dir.Path(), "");  // a folder is no program file
    SetAnswerHook(old);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "File not found:\r\n" + dir.File("no program"));
    EXPECT_EQ(boxes[0].kind, TMessageKind::Info);
    EXPECT_FALSE(boxes[0].systemModal);
    EXPECT_EQ(boxes[1].text, "File not found:\r\n" + dir.Path());
}

TEST(RunProgram, StartsInTheProgramsFolder) {
    bvtest::TempDir dir;
    const std::string script = dir.File("where.sh");
    bvtest::WriteFileBytes(script, "#!/bin/sh\necho \"$(pwd) $1\" > \"$2\"\n");
    ::chmod(script.c_str(), 0700);
    int boxes = 0;
    TAnswerHook old = SetAnswerHook([&](const TMessageRequest&) { return ++boxes, IDOK; });
    RunProgram(script, "\"a b\" \"" + dir.File("out") + "\"");
    SetAnswerHook(old);
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(ReadWhenWritten(dir.File("out"), 4000), dir.Path() + " a b\n");
}

class KillByPath : public ::testing::Test {
protected:
    void SetUp() override {
        copy_ = dir_.File("Sleep Copy");
        std::filesystem::copy_file(std::filesystem::canonical("/bin/sleep"), copy_);
        // Another program whose path differs only in case.
        upperCopy_ = dir_.File("SLEEP COPY");
        std::filesystem::copy_file(std::filesystem::canonical("/bin/sleep"), upperCopy_);
        for (auto& c : copies_) ASSERT_TRUE(c.Start({copy_, "30", ""}));
        ASSERT_TRUE(upper_.Start({upperCopy_, "30", ""}));
        ASSERT_TRUE(other_.Start({"sleep", "30", ""}));
    }
    void TearDown() override {
        for (auto& c : copies_) c.Kill();
        upper_.Kill();
        other_.Kill();
    }

    bvtest::TempDir dir_;
    std::string copy_;
    std::string upperCopy_;
    TChildProcess copies_[2];
    TChildProcess upper_;
    TChildProcess other_;
};

TEST_F(KillByPath, EndsEveryProcessOfExactlyThatPath) {
    EXPECT_EQ(GetProcessImagePath(copies_[0].Pid()), copy_);
    EXPECT_EQ(GetProcessImagePathAnsi(copies_[1].Pid()), copy_);
    EXPECT_EQ(GetProcessImagePath(upper_.Pid()), upperCopy_);
    EXPECT_EQ(GetProcessImagePath(getpid()), ProgramPath());
    EXPECT_EQ(GetProcessImagePath(0), "");

    // A path that names no file, though it differs from both only in case.
    EXPECT_FALSE(KillProcessByPath(dir_.File("sleep copy")));
    EXPECT_TRUE(KillProcessesByPath({dir_.File("no such program"), copy_}));
    for (auto& c : copies_) EXPECT_TRUE(EndedWithin(c, 4000));
    EXPECT_FALSE(upper_.HasEnded()) << "the program whose path differs only in case was ended";
    EXPECT_FALSE(other_.HasEnded()) << "a process of another program was ended";
    EXPECT_FALSE(KillProcessByPath(copy_)) << "nothing runs it any more";
    EXPECT_TRUE(KillProcessByPath(upperCopy_));
    EXPECT_TRUE(EndedWithin(upper_, 4000));
    EXPECT_FALSE(other_.HasEnded());
}

TEST_F(KillByPath, PathsThatAreNotAbsoluteEndNothing) {
    const std::vector<std::vector<std::string>> lists = {
        {"Sleep Copy"},
        {copy_, "Sleep Copy"},
        {copy_, ""},
        {},
    };
    for (const auto& list : lists) EXPECT_FALSE(KillProcessesByPath(list)) << list.size();
    EXPECT_FALSE(KillProcessByPath("sleep"));
    for (auto& c : copies_) EXPECT_FALSE(c.HasEnded());
    EXPECT_FALSE(upper_.HasEnded());
    EXPECT_FALSE(other_.HasEnded());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
