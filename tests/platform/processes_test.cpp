// Starting programs without a shell, keeping a child to wait for it, ending
// it, and leaving no zombie behind whichever way the wait ends.

#include "platform/processes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/test_support.h"

namespace {

// The state letter of /proc/<pid>/stat ('S', 'R', 'Z' ...); 0 when the
// process no longer exists.
char ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Polls until the process is gone (reaped); false when it is still there
// after `ms`.
bool GoneWithin(pid_t pid, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (ProcessState(pid) != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ExistsWithin(const std::string& path, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    struct stat st {};
    while (::stat(path.c_str(), &st) != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ProgramPaths, FolderAndNameParts) {
    struct {
        const char* file;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/opt/bv/bvedge", "/opt/bv", "bvedge"}, {"/bvedge", "/", "bvedge"},  {"bvedge", "", "bvedge"},
        {"bin/bvedge", "bin", "bvedge"},         {"/opt/bv/", "/opt/bv", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramFolder(c.file), c.folder) << c.file;
        EXPECT_EQ(ProgramFileName(c.file), c.name) << c.file;
    }
}

TEST(ChildProcess, KillEndsAndReapsAtOnce) {
    TChildProcess child;
    ASSERT_TRUE(child.Start({"sleep", "30", ""}));
    const pid_t pid = child.Pid();
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(child.HasEnded());
    child.Kill();
    EXPECT_EQ(ProcessState(pid), 0) << "killed but not reaped";
    EXPECT_TRUE(child.HasEnded());
}

TEST(ChildProcess, ReleasedProgramIsReapedWhenItEnds) {
    pid_t pid = 0;
    {
        TChildProcess child;
        ASSERT_TRUE(child.Start({"sleep", "0.3", ""}));
        pid = child.Pid();
    }  // still running as the object goes
    EXPECT_NE(ProcessState(pid), 0);
    EXPECT_TRUE(GoneWithin(pid, 4000)) << "left as a zombie, state " << ProcessState(pid);
}

TEST(ChildProcess, EndedProgramIsSeen) {
    TChildProcess child;
    ASSERT_TRUE(child.Start({"true", "", ""}));
    const pid_t pid = child.Pid();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!child.HasEnded() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(child.Pid(), 0);
    EXPECT_EQ(ProcessState(pid), 0);
}

TEST(ChildProcess, FailedStarts) {
    bvtest::TempDir dir;
    bvtest::WriteFileBytes(dir.File("not executable"), "#!/bin/sh\n");
    const TProgramStart starts[] = {
        {"", "", ""},
        {dir.File("missing"), "", ""},
        {"no-such-program-anywhere", "", ""},
        {dir.File("not executable"), "", ""},
        {"/bin/true", "", dir.File("missing folder")},
    };
    for (const auto& s : starts) {
        TChildProcess child;
        EXPECT_FALSE(child.Start(s)) << s.file << " in " << s.folder;
        EXPECT_EQ(child.Pid(), 0);
        EXPECT_FALSE(StartDetachedProgram(s)) << s.file << " in " << s.folder;
    }
}

TEST(ChildProcess, RunsInTheGivenFolderWithArgumentsSplitWithoutAShell) {
    bvtest::TempDir dir;
    const std::string script = dir.File("where.sh");
    bvtest::WriteFileBytes(script, "#!/bin/sh\npwd > \"$1\"\necho \"$2\" >> \"$1\"\n");
    ::chmod(script.c_str(), 0700);
    ::mkdir(dir.File("sub").c_str(), 0700);
    // The program is named relative to our folder, not to the one it runs in.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string up;
    for (const char* p = cwd; *p; ++p)
        if (*p == '/' && p[1] != '\0') up += "../";
    const std::string relative = (up.empty() ? "./" : up) + script.substr(1);

    TChildProcess child;
    ASSERT_TRUE(child.Start({relative, "\"" + dir.File("out") + "\" \"a; b\"", dir.File("sub")}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!child.HasEnded() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(bvtest::ReadFileBytes(dir.File("out")), dir.File("sub") + "\na; b\n");
}

TEST(DetachedProgram, LeavesNoChildOfOurs) {
    bvtest::TempDir dir;
    ASSERT_TRUE(StartDetachedProgram({"/usr/bin/touch", "\"" + dir.File("made") + "\"", dir.Path()}));
    EXPECT_TRUE(ExistsWithin(dir.File("made"), 4000));
    // The program is init's child: there is nothing of ours left to wait for.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Processes, ListAndKill) {
    const auto ids = RunningProcessIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), getpid()), ids.end());
    EXPECT_FALSE(KillProcess(0));
    EXPECT_FALSE(KillProcess(-1));

    TChildProcess child;
    ASSERT_TRUE(child.Start({"sleep", "30", ""}));
    const pid_t pid = child.Pid();
    EXPECT_TRUE(KillProcess(pid));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!child.HasEnded() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ProcessState(pid), 0);
}

}  // namespace
