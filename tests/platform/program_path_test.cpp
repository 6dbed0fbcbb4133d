/*
 * Checks how a program's path is found when its file is already gone. Linux then adds " (deleted)"
 * to the /proc/<pid>/exe link, and the mark has to come off without harming paths that merely
 * contain it.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

#include "platform/command_line.h"
#include "support/test_support.h"

namespace {

// A path that is only the mark stays whole, as nothing would be left of it.
TEST(StripDeletedMark, DropsOnlyAFinalMark) {
    struct Case {
        std::string path, stripped;
    };
    const Case cases[] = {
        {"/opt/bv/brokvine (deleted)", "/opt/bv/brokvine"},
        {"/opt/bv/brokvine", "/opt/bv/brokvine"},
        {"/opt/a (deleted)/brokvine", "/opt/a (deleted)/brokvine"},
        {" (deleted)", " (deleted)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StripDeletedMark(c.path), c.stripped) << c.path;
}

TEST(ProgramPathOf, NamesAProgramThatWasRemovedAfterItStarted) {
    EXPECT_EQ(ProgramPathOf(::getpid()), ProgramPath());

    bvtest::TempDir dir;
    const std::string program = dir.File("sleeper");
    bvtest::WriteFileBytes(program, bvtest::ReadFileBytes("/bin/sleep"));
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    // The pipe's write end closes when the exec succeeds.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(program.c_str(), program.c_str(), "5", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char byte;
    // Returns 0 once no write end is open, so the file is not removed before the exec has
    // happened. A signal only repeats the read.
    while (::read(fds[0], &byte, 1) < 0 && errno == EINTR) {}
    ::close(fds[0]);
    ASSERT_EQ(::unlink(program.c_str()), 0);

    char raw[PATH_MAX + 1];
    const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), raw, PATH_MAX);
    const std::string link(raw, n > 0 ? static_cast<std::size_t>(n) : 0);
    // Both names are read before the kill, while the process still has its link.
    const std::string named = ProgramPathOf(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(link, program + " (deleted)");
    EXPECT_EQ(named, program);
}

}  // namespace
