#include "foundation/file_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "support/test_support.h"

using bvtest::Bytes;
using bvtest::FileSizeLimit;
using bvtest::ReadFileBytes;
using bvtest::TempDir;
using bvtest::WriteFileBytes;

namespace {

// Records every retry wait; sleeps for real only when asked to.
class RecordedWaits {
public:
    explicit RecordedWaits(bool realSleep) {
        previous_ = SetFileRetrySleep([this, realSleep](int ms) {
            {
                std::lock_guard<std::mutex> g(m_);
                waits_.push_back(ms);
            }
            if (realSleep) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
    }
    ~RecordedWaits() { SetFileRetrySleep(previous_); }
    std::vector<int> Waits() {
        std::lock_guard<std::mutex> g(m_);
        return waits_;
    }

private:
    std::mutex m_;
    std::vector<int> waits_;
    TFileRetrySleep previous_;
};

// Runs an action on its own thread after a delay; joins on destruction.
class Later {
public:
    Later(int ms, std::function<void()> action)
        : thread_([ms, action = std::move(action)] {
              std::this_thread::sleep_for(std::chrono::milliseconds(ms));
              action();
          }) {}
    ~Later() { thread_.join(); }

private:
    std::thread thread_;
};

mode_t ModeOf(const std::string& name) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return 0;
    return st.st_mode;
}

std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FileIo, WriteSucceedsOnceTheBlockingFolderIsGone) {
    TempDir dir;
    const std::string target = dir.File("job.ini");
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    RecordedWaits waits(true);
    {
        Later remove(300, [&] { std::filesystem::remove(target); });
        EXPECT_TRUE(WriteFileWithRetry(target, "url=x\r\n"));
    }
    // The folder went after about 300 ms: attempt 2 (after 250 ms) may still
    // meet it, attempt 3 (after 750 ms) normally does not; a helper thread
    // that a busy machine runs late may leave it for attempt 4.
    const std::vector<int> w = waits.Waits();
    ASSERT_GE(w.size(), 1u);
    ASSERT_LE(w.size(), 3u);
    const std::vector<int> designed{250, 500, 250};
    EXPECT_TRUE(std::equal(w.begin(), w.end(), designed.begin()));
    EXPECT_EQ(ReadFileBytes(target), "url=x\r\n");
}

TEST(FileIo, FailedWriteLeavesTheOldFileAsItWas) {
    TempDir dir;
    const std::string target = dir.File("settings.ini");
    const std::string old = "[Main]\r\nKey=kept\r\n";
    WriteFileBytes(target, old);
    RecordedWaits waits(false);
    {
        FileSizeLimit full(1024);
        EXPECT_FALSE(WriteFileWithRetry(target, std::string(4096, 'n')));
    }
    EXPECT_EQ(waits.Waits(), (std::vector<int>{250, 500, 250}));
    // Every attempt failed part-way; none of them cut the old file, and no
    // half-written file is left beside it.
    EXPECT_EQ(ReadFileBytes(target), old);
    EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"settings.ini"}));
}

TEST(FileIo, WriteKeepsPermissionsAndLinks) {
    TempDir dir;
    const std::string f = dir.File("f");
    WriteFileBytes(f, "old");
    ASSERT_EQ(::chmod(f.c_str(), 0640), 0);
    EXPECT_TRUE(WriteFileWithRetry(f, "new"));
    EXPECT_EQ(ModeOf(f) & 07777, 0640u);

    // A link stays a link; its file gets the content.
    const std::string link = dir.File("link");
    ASSERT_EQ(::symlink(f.c_str(), link.c_str()), 0);
    EXPECT_TRUE(WriteFileWithRetry(link, "through the link"));
    EXPECT_TRUE(S_ISLNK(ModeOf(link)));
    EXPECT_EQ(ReadFileBytes(f), "through the link");
    EXPECT_EQ(ModeOf(f) & 07777, 0640u);

    // A new file in a folder open to others gets the usual mode, less the
    // umask (the test's own folder is private: see private_folder_modes_test).
    const std::string open = dir.File("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_TRUE(WriteFileWithRetry(open + "/new", "x"));
    EXPECT_EQ(ModeOf(open + "/new") & 07777, 0666u & ~mask);
}

TEST(FileIo, ReadOnlyTargetIsWrittenAtTheSecondAttempt) {
    TempDir dir;
    const std::string f = dir.File("ro");
    WriteFileBytes(f, "old");
    ASSERT_EQ(::chmod(f.c_str(), 0444), 0);
    RecordedWaits waits(false);
    EXPECT_TRUE(WriteFileWithRetry(f, "new"));
    EXPECT_EQ(waits.Waits(), (std::vector<int>{250}));
    EXPECT_EQ(ReadFileBytes(f), "new");
    EXPECT_EQ(ModeOf(f) & 07777, 0644u);
}

// A pipe without a reader would block an open for writing for good; a
// folder cannot be written. Either is a failed attempt, retried as designed.
TEST(FileIo, FolderOrPipeAtTheNameIsAFailedWrite) {
    const std::pair<const char*, int (*)(const std::string&)> blockers[] = {
        {"folder", [](const std::string& n) { return ::mkdir(n.c_str(), 0700); }},
        {"pipe", [](const std::string& n) { return ::mkfifo(n.c_str(), 0600); }},
    };
    for (const auto& [what, make] : blockers) {
        TempDir dir;
        const std::string target = dir.File("blocked");
        ASSERT_EQ(make(target), 0) << what;
        const mode_t type = ModeOf(target) & S_IFMT;
        RecordedWaits waits(false);
        EXPECT_FALSE(WriteFileWithRetry(target, "x")) << what;
        EXPECT_EQ(waits.Waits(), (std::vector<int>{250, 500, 250})) << what;
        EXPECT_EQ(ModeOf(target) & S_IFMT, type) << what;
        EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"blocked"})) << what;
    }
}

TEST(FileIo, WriteOfARefusedNameFailsAndWritesNothingElse) {
    TempDir dir;
    RecordedWaits waits(false);
    EXPECT_FALSE(WriteFileWithRetry("", "x"));
    EXPECT_EQ(waits.Waits(), (std::vector<int>{250, 500, 250}));

    // A name longer than the file system allows is a failure, never a file
    // written under a shortened name.
    const std::string tooLong = dir.File(std::string(300, 'n') + ".ini");
    EXPECT_FALSE(WriteFileWithRetry(tooLong, "x"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(FileIo, WriteReplacesTheWholeFile) {
    TempDir dir;
    const std::string f = dir.File("f");
    WriteFileBytes(f, "a much longer old content");
    EXPECT_TRUE(WriteFileWithRetry(f, "new"));
    EXPECT_EQ(ReadFileBytes(f), "new");
    EXPECT_TRUE(WriteFileWithRetry(f, ""));
    EXPECT_EQ(ReadFileBytes(f), "");
}

TEST(FileIo, MissingFileOrFolderIsReportedAtOnce) {
    TempDir dir;
    RecordedWaits waits(false);
    std::string content = "old";
    EXPECT_FALSE(LoadFile(dir.File("missing"), content));
    EXPECT_EQ(content, "");
    EXPECT_FALSE(LoadFile(dir.Path(), content));
    EXPECT_FALSE(LoadTextFile(dir.File("missing"), content));
    EXPECT_TRUE(waits.Waits().empty());
}

TEST(FileIo, UnreadableEntryIsTriedThreeTimes) {
    TempDir dir;
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    RecordedWaits waits(false);
    std::string content;
    EXPECT_FALSE(LoadFile(pipe, content));
    EXPECT_EQ(waits.Waits(), (std::vector<int>{250, 500}));
}

TEST(FileIo, ReadSucceedsWhenTheFileTurnsReadable) {
    TempDir dir;
    const std::string name = dir.File("result.ini");
    const std::string ready = dir.File("ready");
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    WriteFileBytes(ready, "Statuscode=200");
    RecordedWaits waits(true);
    std::string content;
    {
        Later swap(300, [&] { std::filesystem::rename(ready, name); });
        EXPECT_TRUE(LoadFile(name, content));
    }
    EXPECT_EQ(content, "Statuscode=200");
    // Read at attempt 2 or 3, the waits as designed.
    const std::vector<int> w = waits.Waits();
    ASSERT_GE(w.size(), 1u);
    ASSERT_LE(w.size(), 2u);
    EXPECT_EQ(w[0], 250);
    if (w.size() == 2) {
        EXPECT_EQ(w[1], 500);
    }
}

TEST(FileIo, LoadFileHead) {
    TempDir dir;
    const std::string f = dir.File("db");
    WriteFileBytes(f, "SQLite format 3\0rest of the file");
    std::string head;
    EXPECT_TRUE(LoadFileHead(f, head, 6));
    EXPECT_EQ(head, "SQLite");
    EXPECT_TRUE(LoadFileHead(f, head, 1000));
    EXPECT_EQ(head, ReadFileBytes(f));
    EXPECT_FALSE(LoadFileHead(dir.File("missing"), head, 10));
    EXPECT_EQ(head, "");
}

TEST(FileIo, TextFilesAreUtf8) {
    TempDir dir;
    const std::string f = dir.File("t.txt");
    std::string text = "old";

    WriteFileBytes(f, Bytes({0xEF, 0xBB, 0xBF}));
    EXPECT_TRUE(LoadTextFile(f, text));
    EXPECT_EQ(text, "");

    WriteFileBytes(f, "");
    EXPECT_TRUE(LoadTextFile(f, text));
    EXPECT_EQ(text, "");

    // UTF-16 little-endian with its mark: "aé".
    WriteFileBytes(f, Bytes({0xFF, 0xFE, 'a', 0, 0xE9, 0}));
    EXPECT_TRUE(LoadTextFile(f, text));
    EXPECT_EQ(text, "a\xC3\xA9");

    WriteFileBytes(f, Bytes({0xEF, 0xBB, 0xBF, 'x', 0xC3, 0xA9}));
    EXPECT_TRUE(LoadTextFileTo(text, f));
    EXPECT_EQ(text, "x\xC3\xA9");
}

// The text is read into the caller's string: what it held before never
// shows, and the room of a much larger earlier text is given back.
TEST(FileIo, ATextReadAgainHoldsOnlyTheNewFile) {
    TempDir dir;
    const std::string large = dir.File("large.txt");
    const std::string small = dir.File("small.txt");
    WriteFileBytes(large, std::string(4 << 20, 'a'));
    WriteFileBytes(small, Bytes({0xEF, 0xBB, 0xBF, 'x', 'y'}));
    std::string text;
    ASSERT_TRUE(LoadTextFile(large, text));
    EXPECT_EQ(text.size(), std::size_t{4 << 20});
    ASSERT_TRUE(LoadTextFile(small, text));
    EXPECT_EQ(text, "xy");
    EXPECT_LT(text.capacity(), std::size_t{1 << 20});
    ASSERT_TRUE(LoadTextFile(large, text));
    EXPECT_FALSE(LoadTextFile(dir.File("missing"), text));
    EXPECT_EQ(text, "");
}

TEST(FileIo, SaveTextFileWritesValidUtf8AndTheMarkOnlyWhenAsked) {
    TempDir dir;
    const std::string f = dir.File("s.txt");
    EXPECT_TRUE(SaveTextFile(f, "a\xC3\xA9", false));
    EXPECT_EQ(ReadFileBytes(f), "a\xC3\xA9");
    EXPECT_TRUE(SaveTextFile(f, "a", true));
    EXPECT_EQ(ReadFileBytes(f), Bytes({0xEF, 0xBB, 0xBF, 'a'}));
    // A stray byte never reaches the file as it is.
    EXPECT_TRUE(SaveTextFile(f, "a\xFF" "b", false));
    EXPECT_EQ(ReadFileBytes(f), "a\xEF\xBF\xBD" "b");
}

TEST(FileIo, LinesAndAppending) {
    TempDir dir;
    const std::string f = dir.File("log.txt");
    EXPECT_TRUE(AppendTextLine(f, "one"));
    EXPECT_TRUE(AppendTextLine(f, "two"));
    EXPECT_EQ(ReadFileBytes(f), "one\r\ntwo\r\n");
    EXPECT_FALSE(AppendTextLine("", "x"));
    EXPECT_FALSE(AppendTextLine(dir.Path(), "x"));
    // Only a regular file is appended to; a pipe without a reader must not
    // block the caller.
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(AppendTextLine(pipe, "x"));
    EXPECT_FALSE(AppendTextLine("/dev/null", "x"));

    WriteFileBytes(f, "a\r\nb\nc\rd\r\n");
    std::vector<std::string> lines{"stale"};
    LoadTextFileToStrings(f, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    LoadTextFileToStrings(dir.File("missing"), lines);
    EXPECT_TRUE(lines.empty());
}
