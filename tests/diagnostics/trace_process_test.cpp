// Starting programs without a shell, waiting for them, the restart command
// and the system-modal box.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "diagnostics/trace_process.h"
#include "platform/answer_hook.h"
#include "support/test_support.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool WaitFor(const std::string& path, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (Exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Exists(path);
}

TEST(TraceProcess, RestartParameters) {
    struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"\"/opt/bv/brokvine\" /check", "/check"},
        {"/opt/bv/brokvine /check /exit", "/check /exit"},
        {"/OPT/BV/BROKVINE /check", "/check"},
        {"/opt/bv/brokvine File=\"/a b.htm\" /check", ""},  // a quote is left: nothing is passed on
        {"/opt/bv/brokvine", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RestartParameters(c.line, "/opt/bv/brokvine"), c.expected) << c.line;
    EXPECT_EQ(RestartToolParameters("/opt/bv/brokvine", "/check"), "/restart /exe=\"/opt/bv/brokvine\" /param=\"/check\"");
    EXPECT_EQ(RestartToolParameters("/opt/bv/brokvine", ""), "/restart /exe=\"/opt/bv/brokvine\"");
}

TEST(TraceProcess, DelayedDetachedStartSplitsByWindowsRulesWithoutAShell) {
    bvtest::TempDir dir;
    const std::string target = dir.File("made by touch");
    const std::string injected = dir.File("injected");
    // A shell would take each ';' for the end of a command; split by quoting
    // rules these are three file names for touch. Every name is absolute:
    // the program runs in its own folder, and nothing may land there.
    const std::string params = "\"" + target + "\" \"" + dir.File(";touch") + "\" \"" + injected + ";\"";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(StartDetachedAfterDelay("/usr/bin/touch", params, 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));  // we do not wait
    EXPECT_FALSE(Exists(target));  // not before its second
    // touch makes its files in order: once the last is there, the process has
    // nothing more to write into the folder that the test then removes.
    ASSERT_TRUE(WaitFor(injected + ";", 30000));
    EXPECT_TRUE(Exists(target));
    EXPECT_TRUE(Exists(dir.File(";touch")));
    EXPECT_FALSE(Exists(injected));
}

TEST(TraceProcess, ShellExecuteStartsProgramsAndReportsFailures) {
    bvtest::TempDir dir;
    EXPECT_TRUE(TraceShellExecute("/usr/bin/touch", "\"" + dir.File("a b") + "\"", 1));
    EXPECT_TRUE(WaitFor(dir.File("a b"), 10000));
    EXPECT_FALSE(TraceShellExecute(dir.File("no such program"), "", 1));
    EXPECT_FALSE(TraceShellExecute("", "", 1));
}

TEST(TraceProcess, RunAndWaitStopsAtTheWaitFileOrTheDeadline) {
    bvtest::TempDir dir;
    const std::string marker = dir.File("done");
    TraceRunAndWait("/usr/bin/touch", "\"" + marker + "\"", 5, marker, 1);
    EXPECT_TRUE(Exists(marker));

    const auto start = std::chrono::steady_clock::now();
    TraceRunAndWait("/bin/sleep", "3", 1, "", 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(2900));  // the program was not waited for
    TraceRunAndWait(dir.File("missing"), "", 1, "", 1);  // returns at once
}

TEST(TraceProcess, RunAndWaitHandsOverThePidBeforeTheProgramRuns) {
    // The program looks for a file that only the hand-over makes, after a
    // while: it must find it.
    bvtest::TempDir dir;
    const std::string marker = dir.File("handed-over"), out = dir.File("out");
    pid_t handedOver = 0;
    TraceRunAndWait("/bin/sh", "-c \"test -e " + marker + " && echo seen > " + out + " || echo missed > " + out + "\"",
                    5, "", 1, [&](pid_t pid) {
                        handedOver = pid;
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        bvtest::WriteFileBytes(marker, "");
                    });
    EXPECT_GT(handedOver, 0);
    EXPECT_EQ(bvtest::ReadFileBytes(out), "seen\n") << "the program ran before the hand-over was done";
}

TEST(TraceProcess, MessageBoxIsSystemModalInformation) {
    TMessageRequest seen;
    int calls = 0;
    TAnswerHook old = SetAnswerHook([&](const TMessageRequest& r) {
        seen = r;
        ++calls;
        return IDOK;
    });
    TraceMessageBox("Error: Could not copy the bug report to the Clipboard!");
    SetAnswerHook(old);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.text, "Error: Could not copy the bug report to the Clipboard!");
    EXPECT_EQ(seen.kind, TMessageKind::Info);
    EXPECT_TRUE(seen.systemModal);
}

TEST(TraceProcess, TerminateSelfEndsWithExitCodeZero) {
    EXPECT_EXIT(TraceTerminateSelf(), testing::ExitedWithCode(0), "");
}

}  // namespace
