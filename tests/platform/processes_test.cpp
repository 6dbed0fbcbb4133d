// Starting programs without a shell, keeping a child to wait for it, ending
// it, and leaving no zombie behind whichever way the wait ends.

#include "platform/processes.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

// The state letter of /proc/<pid>/stat ('S', 'R', 'Z' ...); 0 when the
// process no longer exists.
char ProcessState(pid_t pid) {
    // The path has only the pid in it, so a number that is in use again would read as the new
    // process.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // A reaped process has no stat file, so the open and then the read fail. A zombie still has
    // one and reads as 'Z'.
    if (!std::getline(in, line)) return 0;
    // The program's name stands in parentheses and may itself hold blanks or a ')', so the search
    // runs from the end. In "7 (sh) S 1" the last ')' is at 5 and the state at 7.
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Polls until the process is gone (reaped); false when it is still there
// after `ms`.
bool GoneWithin(pid_t pid, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A zombie counts as still there, so the loop ends early only once the process has been
    // reaped.
    while (ProcessState(pid) != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Polls until stat finds the path. Existence says nothing about the content, which may still be
// half written; callers that read a file wait for a mark made after it.
bool ExistsWithin(const std::string& path, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    struct stat st {};
    while (::stat(path.c_str(), &st) != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The cut is at the last slash. The root keeps its slash as a folder, a bare name has an empty
// folder, and a path ending in a slash has an empty name.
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
    // Copied while the program runs, because the object's own pid is 0 once the end has been seen.
    const pid_t pid = child.Pid();
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(child.HasEnded());
    child.Kill();
    // Looked at once, without polling: Kill itself has to wait for the child, or the state here
    // could still be 'Z'.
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
    // The program sleeps 0.3 s, so it is still there only if the destructor neither ended it nor
    // waited for it.
    EXPECT_NE(ProcessState(pid), 0);
    EXPECT_TRUE(GoneWithin(pid, 4000)) << "left as a zombie, state " << ProcessState(pid);
}

TEST(ChildProcess, EndedProgramIsSeen) {
    TChildProcess child;
    ASSERT_TRUE(child.Start({"true", "", ""}));
    const pid_t pid = child.Pid();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    // The end is noticed by asking HasEnded again and again. The time limit turns a missed end
    // into failed checks below instead of a test that hangs.
    while (!child.HasEnded() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Seeing the end also reaps the child and clears the pid, since the system may give that
    // number to another process.
    EXPECT_EQ(child.Pid(), 0);
    EXPECT_EQ(ProcessState(pid), 0);
}

TEST(ChildProcess, FailedStarts) {
    bvtest::TempDir dir;
    bvtest::WriteFileBytes(dir.File("not executable"), "#!/bin/sh\n");
    // One cause of failure each: no name, a missing path, a name the search does not find, a file
    // without execute permission, and a good program with a missing folder to run in.
    const TProgramStart starts[] = {
        {"", "", ""},
        {dir.File("missing"), "", ""},
        {"no-such-program-anywhere", "", ""},
        {dir.File("not executable"), "", ""},
        {"/bin/true", "", dir.File("missing folder")},
    };
    for (const auto& s : starts) {
        TChildProcess child;
        // The failure has to come back from the start call itself, not later as the exit code of a
        // child.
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
    // Adds one "../" for each part of our folder, to climb to the root: from "/home/u" the path
    // becomes "../../" and the script's path without its first slash. In "/" nothing is added and
    // "./" serves instead.
    for (const char* p = cwd; *p; ++p)
        if (*p == '/' && p[1] != '\0') up += "../";
    const std::string relative = (up.empty() ? "./" : up) + script.substr(1);

    TChildProcess child;
    // The arguments are one string. The quotes hold "a; b" together as the second argument and are
    // not passed on themselves.
    ASSERT_TRUE(child.Start({relative, "\"" + dir.File("out") + "\" \"a; b\"", dir.File("sub")}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (!child.HasEnded() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The first line is the folder the script ran in, the second its second argument with the
    // semicolon as plain text.
    EXPECT_EQ(bvtest::ReadFileBytes(dir.File("out")), dir.File("sub") + "\na; b\n");
}

// Our children that have not been reaped yet, ended or not.
std::vector<pid_t> OwnChildren() {
    std::vector<pid_t> children;
    for (const pid_t pid : RunningProcessIds()) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        // A process may end between the listing and this read; it is then passed over.
        if (!std::getline(in, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Starts at the state letter, so "7 (sh) S 1" leaves "S 1" and the second field read is
        // the parent's pid. A zombie keeps its parent there and is counted too.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid()) children.push_back(pid);
    }
    return children;
}

TEST(DetachedProgram, IsReapedWhenItEnds) {
    bvtest::TempDir dir;
    ASSERT_TRUE(StartDetachedProgram({"/usr/bin/touch", "\"" + dir.File("made") + "\"", dir.Path()}));
    // The file appears before touch has ended, so this alone does not show that the program is
    // gone; the loop below waits for that.
    EXPECT_TRUE(ExistsWithin(dir.File("made"), 4000));
    // Nothing of ours is left once the program has ended: no zombie.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    // The test has no pid for a detached program, so it looks at all children of this process. One
    // left over by an earlier test in the same run would count as well.
    while (!OwnChildren().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(OwnChildren().empty());
}

// The fields "pid pgrp session" of the started shell, as it wrote them.
struct TStartedIds {
    long pid = 0;
    long group = 0;
    long session = 0;
};

TStartedIds IdsWrittenBy(const std::string& file) {
    TStartedIds ids;
    // The script makes the ".done" file last, so once that exists the line with the ids is
    // complete.
    EXPECT_TRUE(ExistsWithin(file + ".done", 4000)) << file;
    std::istringstream in(bvtest::ReadFileBytes(file));
    in >> ids.pid >> ids.group >> ids.session;
    return ids;
}

TEST(ProgramStart, KeepsTheGroupAndSessionEachStartAsks) {
    bvtest::TempDir dir;
    // Writes its own pid, process group and session from /proc, then a mark.
    const std::string script = dir.File("ids.sh");
    // The shell splits the stat line at blanks. That fits the variables because the name field,
    // "(ids.sh)", has no blank in it; a script name with one would shift the group and session.
    bvtest::WriteFileBytes(script,
                           "#!/bin/sh\nread -r pid comm state ppid pgrp session rest < /proc/$$/stat\n"
                           "echo \"$pid $pgrp $session\" > \"$1\"\n: > \"$1.done\"\n");
    ::chmod(script.c_str(), 0700);
    const long ourGroup = getpgrp();
    const long ourSession = getsid(0);

    TChildProcess plain;
    ASSERT_TRUE(plain.Start({script, "\"" + dir.File("plain") + "\"", ""}));
    const TStartedIds p = IdsWrittenBy(dir.File("plain"));
    // A start that asks for nothing inherits both ids from this process.
    EXPECT_EQ(p.group, ourGroup);
    EXPECT_EQ(p.session, ourSession);

    TProgramStart own{script, "\"" + dir.File("own") + "\"", ""};
    own.ownProcessGroup = true;
    TChildProcess leader;
    ASSERT_TRUE(leader.Start(own));
    const TStartedIds o = IdsWrittenBy(dir.File("own"));
    // The leader of a process group has the group's id as its pid. The session stays ours, as a
    // new group does not leave it.
    EXPECT_EQ(o.group, o.pid);
    EXPECT_EQ(o.session, ourSession);

    ASSERT_TRUE(StartDetachedProgram({script, "\"" + dir.File("detached") + "\"", ""}));
    const TStartedIds d = IdsWrittenBy(dir.File("detached"));
    // A new session makes its first process leader of both the session and a new group, so all
    // three ids agree.
    EXPECT_EQ(d.session, d.pid);
    EXPECT_EQ(d.group, d.pid);
}

TEST(ProgramStart, PassesTheEnvironmentAndOurDescriptors) {
    bvtest::TempDir dir;
    const std::string script = dir.File("env.sh");
    // Writes a variable, and whatever arrives on the descriptor it is given.
    bvtest::WriteFileBytes(script,
                           "#!/bin/sh\necho \"$BV_START_VALUE\" > \"$1\"\ncat \"/dev/fd/$2\" >> \"$1\"\n"
                           ": > \"$1.done\"\n");
    ::chmod(script.c_str(), 0700);
    // The read end alone is inherited: the program's read ends with our write end.
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // Clears the close-on-exec flag that pipe2 set on both ends.
    ASSERT_EQ(fcntl(fds[0], F_SETFD, 0), 0);
    // An inherited descriptor keeps its number, so the script can open it by the number passed as
    // its second argument.
    TProgramStart start{script, "\"" + dir.File("out") + "\" " + std::to_string(fds[0]), ""};
    start.environment = {"BV_START_VALUE=given"};
    TChildProcess child;
    const bool started = child.Start(start);
    ::close(fds[0]);
    // Ten bytes fit into the pipe's buffer, so the write does not wait for the script to read.
    ASSERT_EQ(write(fds[1], "inherited\n", 10), 10);
    ::close(fds[1]);
    ASSERT_TRUE(started);
    EXPECT_TRUE(ExistsWithin(dir.File("out.done"), 4000));
    EXPECT_EQ(bvtest::ReadFileBytes(dir.File("out")), "given\ninherited\n");
}

// The page faults this thread takes while it writes one byte into every page.
long FaultsWhileWriting(char* memory, std::size_t size, long page) {
    rusage before{};
    // Counts the calling thread only, so faults of other threads do not disturb the figure.
    getrusage(RUSAGE_THREAD, &before);
    // One byte a page is enough, as a fault makes the whole page writable.
    for (std::size_t at = 0; at < size; at += static_cast<std::size_t>(page)) memory[at] = static_cast<char>(at);
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    return after.ru_minflt - before.ru_minflt;
}

TEST(ProgramStart, DoesNotCopyThisProcess) {
    // A copy of the process (fork) leaves every page of ours shared with the
    // child until written: each first write after the start is a fault.
    constexpr std::size_t kSize = 64u << 20;
    const long page = sysconf(_SC_PAGESIZE);
    void* mapped = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* memory = static_cast<char*>(mapped);
    // With huge pages one fault could cover many small pages and hide a copy of the process.
    madvise(memory, kSize, MADV_NOHUGEPAGE);
    // The first pass gives every page its memory. Without it the next pass would count these
    // first-touch faults, whatever the start did.
    FaultsWhileWriting(memory, kSize, page);
    const long pages = static_cast<long>(kSize) / page;

    TChildProcess kept;
    ASSERT_TRUE(kept.Start({"/bin/true", "", ""}));
    // With pages of 4096 bytes there are 16384 of them and the limit is 1638. A fork would cost
    // about one fault a page; the tenth leaves room for stray ones.
    EXPECT_LT(FaultsWhileWriting(memory, kSize, page), pages / 10) << "after a kept start";
    ASSERT_TRUE(StartDetachedProgram({"/bin/true", "", ""}));
    // The pass before made the pages writable again, so these faults come from the detached start
    // alone.
    EXPECT_LT(FaultsWhileWriting(memory, kSize, page), pages / 10) << "after a detached start";
    munmap(mapped, kSize);
}

TEST(Processes, ListAndKill) {
    const auto ids = RunningProcessIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), getpid()), ids.end());
    // To kill(), 0 means the caller's whole process group and -1 every process it may signal, so
    // these must be refused before the call.
    EXPECT_FALSE(KillProcess(0));
    EXPECT_FALSE(KillProcess(-1));

    TChildProcess child;
    ASSERT_TRUE(child.Start({"sleep", "30", ""}));
    const pid_t pid = child.Pid();
    EXPECT_TRUE(KillProcess(pid));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    // KillProcess knows only the number; the child object still has to see the end and reap it.
    while (!child.HasEnded() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ProcessState(pid), 0);
}

}  // namespace
