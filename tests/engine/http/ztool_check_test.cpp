// The start-up test of libztool.so: the main program, run as a child process
// from a copy of the program folder, refuses a library of another build.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/http/ztool_dll.h"
#include "foundation/crc32.h"
#include "foundation/file_io.h"
#include "support/test_support.h"

// POSIX leaves it to the program to declare environ, so no header is relied on for it.
extern char** environ;

namespace {

// The build passes this folder in. Its program and library are only read; every run works on
// copies in a temporary folder.
const std::string kProgramDir = BV_PROGRAM_DIR;

// The exit code stays -1 when the child can't be started or doesn't end by itself. A normal exit
// gives 0 to 255, so -1 can't be mistaken for one.
struct ChildResult {
    int exitCode = -1;
    std::string stderrText;
};

// Runs the program with the arguments, no display and stderr into a file.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& stderrFile) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=")) continue;
        env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    // The pointers are taken only once env is complete. A later push_back could move the strings,
    // and the pointers handed to the child would dangle. The argument list below is built in the
    // same two steps.
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ChildResult result;
    // When the spawn fails there is no child to wait for and no stderr file to rely on, so the
    // result goes back with its start values.
    if (rc != 0) return result;
    int status = 0;
    // A child ended by a signal fails WIFEXITED and keeps -1, so a crash fails the tests that
    // expect 0.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.stderrText = bvtest::ReadFileBytes(stderrFile);
    return result;
}

// Copies the program into a fresh folder but only reads the library's bytes. Each test then
// decides which library lies beside the program.
class ZtoolCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = dir_.File("brokvine");
        library_ = dir_.File("libztool.so");
        std::string bytes;
        ASSERT_TRUE(LoadFile(kProgramDir + "/brokvine", bytes));
        bvtest::WriteFileBytes(program_, bytes);
        // The copy is written as plain data, so it needs the execute bit before it can be spawned.
        ASSERT_EQ(chmod(program_.c_str(), 0700), 0);
        ASSERT_TRUE(LoadFile(kProgramDir + "/libztool.so", libraryBytes_));
    }

    bvtest::TempDir dir_;
    std::string program_;
    std::string library_;
    std::string libraryBytes_;
};

}  // namespace

TEST_F(ZtoolCheckTest, LibraryOfAnotherBuildEndsTheProgramWithTheMessage) {
    // Bytes appended to the file keep it loadable but change its text hash.
    const std::string expected = SmallTextHashStr(libraryBytes_);
    // One added byte nearly always changes the hash. Should it collide, the loop adds more until
    // the two hashes differ.
    std::string other = libraryBytes_ + "x";
    while (SmallTextHashStr(other) == expected) other += "x";
    ASSERT_NE(SmallTextHashStr(other), expected);
    bvtest::WriteFileBytes(library_, other);

    const ChildResult r = RunChild(program_, {"testbuild=\"started\""}, dir_.File("stderr.txt"));
    // The refusal also ends with exit code 0, so the code can't tell it from a good start. The
    // message and the absent output file do that.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.stderrText.find("Error: Wrong version of ZTOOL.DLL"), std::string::npos)
        << r.stderrText;
    // The check comes before anything else of the program runs.
    EXPECT_EQ(access(dir_.File("brokvine.testbuild").c_str(), F_OK), -1);
}

TEST_F(ZtoolCheckTest, TheSameBytesBesideTheProgramPass) {
    bvtest::WriteFileBytes(library_, libraryBytes_);
    const ChildResult r = RunChild(program_, {"testbuild=\"started\""}, dir_.File("stderr.txt"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.stderrText.find("Wrong version"), std::string::npos) << r.stderrText;
    // Here the program gets past the check and acts on its argument: testbuild="started" leaves a
    // file holding just that word. The refusal test looks for the same file to be absent.
    EXPECT_EQ(bvtest::ReadFileBytes(dir_.File("brokvine.testbuild")), "started");
}

TEST(ZtoolInProcessTest, TheLoadedLibraryIsTheOneBuilt) {
    const std::string path = LoadedZtoolPath();
    EXPECT_TRUE(path.ends_with("/libztool.so")) << path;
    // This test runs inside the test process itself, so the hash is taken from the library file
    // this process has loaded.
    EXPECT_EQ(ZtoolFileHash(path), ExpectedZtoolHash());
    EXPECT_TRUE(CheckHelperDllVersion());
    // An empty path still yields a hash text instead of failing.
    EXPECT_EQ(ZtoolFileHash(""), "5381");
}
