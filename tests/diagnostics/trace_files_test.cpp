// The diagnostics' own file routines: retries, refused names, ini lookup.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "diagnostics/trace_files.h"
#include "diagnostics/trace_thread.h"
#include "support/test_support.h"

namespace {

// Exercises the file routines against real files in a temporary folder that each test creates for
// itself. Obstacles are real too: a directory at the target name, a name that is too long, a
// read-only file, a size limit and a symbolic link. After a write, the tests look at the folder as
// well as the result, since a failed write must leave the old content and no extra file. The
// remaining tests cover reading, the ini lookup and the path helpers.
TEST(TraceFiles, WriteRetriesUntilTheTargetIsFree) {
    // A directory stands at the target name (this holds as root too) and
    // goes away after about 300 ms: the third attempt (at 750 ms) succeeds.
    bvtest::TempDir dir;
    const std::string target = dir.File("report.txt");
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    std::thread remover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::rmdir(target.c_str());
    });
    const bool ok = TraceWriteFile(target, "payload");
    // Joined before the checks, as destroying a thread that is still joinable ends the whole
    // program.
    remover.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(bvtest::ReadFileBytes(target), "payload");
}

TEST(TraceFiles, WriteFailsWhenTheTargetStaysBlocked) {
    bvtest::TempDir dir;
    const std::string target = dir.File("blocked");
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    // The directory stays for every attempt, so the retries run out and the call reports failure.
    EXPECT_FALSE(TraceWriteFile(target, "x"));
    EXPECT_FALSE(TraceWriteFile("", "x"));
}

TEST(TraceFiles, RefusedLongNameIsAFailureAndWritesNoOtherFile) {
    bvtest::TempDir dir;
    // 300 characters are more than the 255 bytes that common Linux file systems allow for one
    // name.
    const std::string name = dir.File(std::string(300, 'n'));
    EXPECT_FALSE(TraceWriteFile(name, "data"));
    // Nothing was written under a cut name either.
    std::string bytes;
    // The cut counts the whole path, temp folder included, so it falls within the row of n.
    EXPECT_FALSE(TraceReadFile(name.substr(0, 230), bytes));
}

TEST(TraceFiles, ReadOnlyFileIsWritableAgain) {
    bvtest::TempDir dir;
    const std::string file = dir.File("ro.txt");
    bvtest::WriteFileBytes(file, "old");
    // Takes the write permission from everyone, the owner included. The write must succeed all the
    // same and leave the owner's write bit set.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_TRUE(TraceWriteFile(file, "new"));
    EXPECT_EQ(bvtest::ReadFileBytes(file), "new");
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    if (::geteuid() != 0) {
        EXPECT_TRUE(st.st_mode & S_IWUSR);  // root writes without the bit
    }
}

// The names in a folder, sorted.
std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    // A directory iterator gives names in no fixed order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TraceFiles, WriteThatFailsPartWayLeavesThePreviousFileAsItWas) {
    // Both writers: the retrying one and the one of the private temp folder.
    const std::pair<const char*, bool (*)(const std::string&, std::string_view)> writers[] = {
        {"TraceWriteFile", &TraceWriteFile},
        {"TraceWriteFileNoFollow", &TraceWriteFileNoFollow},
    };
    for (const auto& [what, write] : writers) {
        SCOPED_TRACE(what);
        bvtest::TempDir dir;
        const std::string file = dir.File("brokvine.err");
        // Old and new text use different letters, so a mixture or a shortened old file would show
        // in the comparison.
        const std::string previous = std::string(3000, 'p') + "\r\nend";
        bvtest::WriteFileBytes(file, previous);
        {
            // The limit holds only within this block. The 4000 bytes exceed it, while the write
            // further down has to succeed.
            bvtest::FileSizeLimit full(1024);  // every attempt runs out of room
            EXPECT_FALSE(write(file, std::string(4000, 'n')));
        }
        EXPECT_EQ(bvtest::ReadFileBytes(file), previous);
        // A temporary file left by a failed attempt would appear here as a second name.
        EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"brokvine.err"}) << "nothing left beside it";
        // With room again the new text replaces the file, keeping its permissions.
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        EXPECT_TRUE(write(file, "new"));
        EXPECT_EQ(bvtest::ReadFileBytes(file), "new");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The exact permissions are checked for the retrying writer only.
        if (write == &TraceWriteFile) {
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
    }
}

TEST(TraceFiles, WriteThroughALinkKeepsTheLink) {
    bvtest::TempDir dir;
    const std::string target = dir.File("real.err");
    const std::string link = dir.File("brokvine.err");
    bvtest::WriteFileBytes(target, "old");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(TraceWriteFile(link, "new"));
    EXPECT_EQ(bvtest::ReadFileBytes(target), "new");
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. Had the writer put a new file in
    // place of the link, this would find a regular file.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(TraceFiles, ReadGivesBytesAsTheyAre) {
    bvtest::TempDir dir;
    // Starts filled, to show that a failed read empties the output.
    std::string bytes = "x";
    EXPECT_FALSE(TraceReadFile(dir.File("missing"), bytes));
    EXPECT_EQ(bytes, "");
    // Holds a byte order mark, a zero byte, a CR LF pair and a byte that is not valid UTF-8, so
    // stripping, cutting or converting would each change the result.
    const std::string raw = bvtest::Bytes({0xEF, 0xBB, 0xBF, 0x00, 0x0D, 0x0A, 0xFF});
    ASSERT_TRUE(TraceWriteFile(dir.File("raw"), raw));
    EXPECT_TRUE(TraceReadFileRaw(dir.File("raw"), bytes));
    EXPECT_EQ(bytes, raw);
    ASSERT_TRUE(TraceWriteTextFile(dir.File("empty"), ""));
    // An empty file reads successfully. Only the return value tells it from a missing one, as the
    // bytes are empty in both cases.
    EXPECT_TRUE(TraceReadFile(dir.File("empty"), bytes));
    EXPECT_EQ(bytes, "");
}

TEST(TraceFiles, IniLookup) {
    const std::string text =
        "=MyMapExe=never\r\n"
        "other = 1\n"
        "  mymapexe  =  /opt/tool  \r\n"
        "MyMapExe=second\n"
        "empty=\n";
    // Case and surrounding spaces are ignored and the first match wins, so neither "second" nor
    // the line starting with an equals sign is returned.
    EXPECT_EQ(TraceIniLookupText(text, "MyMapExe"), "/opt/tool");
    EXPECT_EQ(TraceIniLookupText(text, "MYMAPEXE"), "/opt/tool");
    EXPECT_EQ(TraceIniLookupText(text, "empty"), "");
    EXPECT_EQ(TraceIniLookupText(text, "missing"), "");
    // An empty key finds nothing, even where a line has no text before its equals sign.
    EXPECT_EQ(TraceIniLookupText("=a=b", ""), "");

    bvtest::TempDir dir;
    bvtest::WriteFileBytes(dir.File("tollav.ini"), text);
    EXPECT_EQ(TraceIniLookup(dir.File("tollav.ini"), "other"), "1");
    // A missing file gives the same empty text as a missing key.
    EXPECT_EQ(TraceIniLookup(dir.File("nofile.ini"), "other"), "");
}

TEST(TraceFiles, Paths) {
    // An empty path becomes the root, and a slash already at the end is not doubled.
    EXPECT_EQ(AddTrailingBackslash(""), "/");
    EXPECT_EQ(AddTrailingBackslash("/tmp"), "/tmp/");
    EXPECT_EQ(AddTrailingBackslash("/tmp/"), "/tmp/");
    const std::string temp = TraceTempPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
    struct stat st{};
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    // The temp folder is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
