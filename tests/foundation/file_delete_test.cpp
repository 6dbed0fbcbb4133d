/*
 * Checks deleting, ageing out, copying and emptying of files and folders against real entries in
 * temporary folders. Where a call may wait or ask, a FakeUser is created first: it takes over the
 * process-wide sleep and answer hooks, so retries cost no time and the test can count waits and
 * questions afterwards. Failures that must persist come from a /proc file, because permission bits
 * would not stop root. Several tests also check what must survive, such as link targets, young
 * files and the home folder.
 */
#include "foundation/file_delete.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "platform/answer_hook.h"
#include "support/test_support.h"

using bvtest::HomeAt;
using bvtest::ReadFileBytes;
using bvtest::TempDir;
using bvtest::WriteFileBytes;

namespace {

// A regular file that even root cannot delete.
const std::string kUndeletable = "/proc/self/status";

// Gives the file a time that lies the given age back; a negative age puts it in the future. Both
// access and modification time are set, in whole seconds. A failed ASSERT here leaves only this
// helper, so the calling test goes on.
void SetAge(const std::string& name, std::chrono::hours age) {
    const auto when = std::chrono::system_clock::now() - age;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch());
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secs.count());
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

std::chrono::hours Days(int n) { return std::chrono::hours(24 * n); }

// No real waits, and every question recorded and answered from a script.
class FakeUser {
public:
    // Both hooks capture this, so the object has to outlive every call that may sleep or ask. The
    // hooks found here are kept and put back by the destructor.
    explicit FakeUser(std::vector<int> answers) : answers_(std::move(answers)) {
        previousSleep_ = SetFileRetrySleep([this](int ms) { waits.push_back(ms); });
        previousHook_ = SetAnswerHook([this](const TMessageRequest& r) {
            questions.push_back(r);
            // A used-up script answers No, which ends a retry loop that would otherwise go on
            // asking. The question is recorded before this, so an unexpected one still shows in
            // the count.
            if (answers_.empty()) return IDNO;
            const int a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        });
    }
    ~FakeUser() {
        SetFileRetrySleep(previousSleep_);
        SetAnswerHook(previousHook_);
    }
    std::vector<int> waits;
    std::vector<TMessageRequest> questions;

private:
    std::vector<int> answers_;
    TFileRetrySleep previousSleep_;
    TAnswerHook previousHook_;
};

}  // namespace

TEST(FileDelete, ForceDirsAndMyDeleteFile) {
    TempDir dir;
    EXPECT_TRUE(ForceDirs(dir.File("a/b/c")));
    EXPECT_TRUE(MyDirectoryExists(dir.File("a/b/c")));
    EXPECT_TRUE(ForceDirs(dir.File("a/b/c")));
    EXPECT_FALSE(ForceDirs(""));
    WriteFileBytes(dir.File("file"), "x");
    // A regular file in the middle of the path cannot become a folder, so the call fails.
    EXPECT_FALSE(ForceDirs(dir.File("file/sub")));

    EXPECT_TRUE(MyDeleteFile(dir.File("file")));
    EXPECT_FALSE(MyDeleteFile(dir.File("file")));
    EXPECT_FALSE(MyDeleteFile(dir.File("a")));  // folders are not files
    EXPECT_TRUE(MyDirectoryExists(dir.File("a")));

    WriteFileBytes(dir.File("target"), "keep");
    // Deleting a link must remove the link itself and leave the file it points to.
    ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("link").c_str()), 0);
    EXPECT_TRUE(MyDeleteFile(dir.File("link")));
    EXPECT_EQ(ReadFileBytes(dir.File("target")), "keep");
}

TEST(FileDelete, OldFilesGoYoungOnesStay) {
    TempDir dir;
    struct Case {
        const char* name;
        int ageDays;
        bool deleted;
    };
    // More whole days than 3 between the file's time and now, either way.
    const Case cases[] = {{"old", 10, true}, {"four", 4, true}, {"three", 3, false},
                          {"young", 1, false}, {"future", -10, true}};
    for (const Case& c : cases) {
        WriteFileBytes(dir.File(c.name), "x");
        // The extra hour keeps the ages off the day boundary. "three" is 3 days and 1 hour old,
        // which is 3 whole days and not more than 3, so it stays. "future" lies 10 days less 1
        // hour ahead, which is 9 whole days, so it goes.
        SetAge(dir.File(c.name), Days(c.ageDays) + std::chrono::hours(1));
        EXPECT_EQ(DeleteFileIfOlderThan(dir.File(c.name), 3), c.deleted) << c.name;
        EXPECT_EQ(MyFileExists(dir.File(c.name)), !c.deleted) << c.name;
    }
    EXPECT_FALSE(DeleteFileIfOlderThan(dir.File("missing"), 0));
}

TEST(FileDelete, DeletionOfOldFilesStopsAtTheFirstYoungOne) {
    TempDir dir;
    // Time-stamped names, listed in name order; bv4 is old again but comes
    // after the young bv3 and is left alone.
    const std::pair<const char*, int> files[] = {{"bv1.htm", 9}, {"bv2.htm", 8}, {"bv3.htm", 1}, {"bv4.htm", 9}};
    for (const auto& [name, days] : files) {
        WriteFileBytes(dir.File(name), "x");
        SetAge(dir.File(name), Days(days));
    }
    // This name sorts before bv1.htm and the file is young, so if the mask were ignored the run
    // would stop here and bv1.htm would survive.
    WriteFileBytes(dir.File("aa.txt"), "x");  // outside the mask, young
    // False reports that the run stopped early, here at bv3.htm; a folder without a match gives
    // true, as the end of the test shows.
    EXPECT_FALSE(DeleteFilesOlderThan(dir.Path(), "bv*.htm", 3));
    EXPECT_FALSE(MyFileExists(dir.File("bv1.htm")));
    EXPECT_FALSE(MyFileExists(dir.File("bv2.htm")));
    EXPECT_TRUE(MyFileExists(dir.File("bv3.htm")));
    EXPECT_TRUE(MyFileExists(dir.File("bv4.htm")));
    EXPECT_TRUE(MyFileExists(dir.File("aa.txt")));

    TempDir empty;
    EXPECT_TRUE(DeleteFilesOlderThan(empty.Path(), "*.htm", 3));
}

TEST(FileDelete, DeleteWithRetry) {
    TempDir dir;
    FakeUser user({});
    WriteFileBytes(dir.File("f"), "x");
    EXPECT_TRUE(DeleteFileWithRetry(dir.File("f"), true));
    EXPECT_TRUE(user.questions.empty());
    EXPECT_TRUE(user.waits.empty());
    EXPECT_TRUE(DeleteFileWithRetry(dir.File("f"), false));  // already gone
    // With the question the result is that of the last delete call, which
    // finds nothing to delete; nobody is asked.
    EXPECT_FALSE(DeleteFileWithRetry(dir.File("f"), true));
    EXPECT_TRUE(user.questions.empty());
    EXPECT_FALSE(DeleteFileWithRetry("", false));
}

TEST(FileDelete, UndeletableFileMakesOneBatchWithoutQuestion) {
    FakeUser user({IDYES});
    // One batch is ten waits of 250 ms, 2.5 seconds in real use. The scripted Yes would start a
    // second batch if anyone were asked, so the exact list of waits also proves that nobody was.
    EXPECT_FALSE(DeleteFileWithRetry(kUndeletable, false));
    EXPECT_EQ(user.waits, std::vector<int>(10, 250));
    EXPECT_TRUE(user.questions.empty());
}

TEST(FileDelete, YesRunsAnotherBatchNoEnds) {
    // Yes after the first batch buys a second one, and No after that ends the call: two batches of
    // ten waits and two questions.
    FakeUser user({IDYES, IDNO});
    EXPECT_FALSE(DeleteFileWithRetry(kUndeletable, true));
    EXPECT_EQ(user.waits.size(), 20u);
    ASSERT_EQ(user.questions.size(), 2u);
    const TMessageRequest& q = user.questions[0];
    EXPECT_EQ(q.kind, TMessageKind::YesNo);
    EXPECT_TRUE(q.systemModal);
    EXPECT_EQ(q.text,
              "Error: Cannot delete file " + kUndeletable +
                  "\r\n\r\nEither you do not have write permission or the file is blocked by another "
                  "application. Restarting Windows might help to solve this problem.\r\n\r\nTry again?");
}

TEST(FileDelete, CopyFileTo) {
    TempDir dir;
    FakeUser user({});
    EXPECT_FALSE(CopyFileTo(dir.File("missing"), dir.File("t")));
    EXPECT_FALSE(MyFileExists(dir.File("t")));

    WriteFileBytes(dir.File("s"), "source");
    EXPECT_TRUE(CopyFileTo(dir.File("s"), dir.File("t")));
    EXPECT_EQ(ReadFileBytes(dir.File("t")), "source");
    // The second copy goes onto an existing target, which must be replaced without a question.
    WriteFileBytes(dir.File("s"), "second");
    EXPECT_TRUE(CopyFileTo(dir.File("s"), dir.File("t")));
    EXPECT_EQ(ReadFileBytes(dir.File("t")), "second");
    EXPECT_TRUE(user.questions.empty());
}

TEST(FileDelete, CopyOfAFileOntoItselfTouchesNothing) {
    TempDir dir;
    FakeUser user({IDYES});
    const std::string s = dir.File("s");
    WriteFileBytes(s, "source");
    ASSERT_EQ(::symlink(s.c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(::link(s.c_str(), dir.File("hard").c_str()), 0);
    // All five pairs name one file, so a copy that cleared its target first would destroy the only
    // content. Comparing or resolving the names is not enough: the hard link has a path of its own
    // and shares just the file behind it.
    const std::pair<std::string, std::string> sameFile[] = {
        {s, s},
        {s, dir.Path() + "/./s"},
        {s, dir.File("link")},
        {dir.File("link"), s},
        {s, dir.File("hard")},
    };
    for (const auto& [from, to] : sameFile) {
        EXPECT_FALSE(CopyFileTo(from, to)) << from << " -> " << to;
        EXPECT_EQ(ReadFileBytes(s), "source");
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link")));
        EXPECT_TRUE(MyFileExists(dir.File("hard")));
    }
    EXPECT_TRUE(user.questions.empty());
}

TEST(FileDelete, CopyOverAnUndeletableTargetAsksOnlyOnTheMainThread) {
    TempDir dir;
    WriteFileBytes(dir.File("s"), "source");
    FakeUser user({IDNO});
    EXPECT_FALSE(CopyFileTo(dir.File("s"), kUndeletable));
    EXPECT_EQ(user.questions.size(), 1u);

    // Starts as true so that the check below fails unless the worker really stored a false. The
    // join comes before copied and the question list are read, since neither is locked.
    bool copied = true;
    std::thread worker([&] { copied = CopyFileTo(dir.File("s"), kUndeletable); });
    worker.join();
    EXPECT_FALSE(copied);
    EXPECT_EQ(user.questions.size(), 1u);
}

TEST(FileDelete, FolderContentsGoLinksAreNotFollowed) {
    TempDir dir;
    TempDir outside;
    WriteFileBytes(outside.File("precious"), "keep");
    const std::string f = dir.File("f");
    ASSERT_TRUE(ForceDirs(f + "/sub/deeper"));
    WriteFileBytes(f + "/a.txt", "x");
    WriteFileBytes(f + "/sub/deeper/b.txt", "x");
    WriteFileBytes(f + "/ro.txt", "x");
    // On POSIX systems removing an entry needs write permission on its folder, not on the file, so
    // a read-only file must not stop the emptying.
    ASSERT_EQ(::chmod((f + "/ro.txt").c_str(), 0444), 0);
    ASSERT_EQ(::symlink(outside.Path().c_str(), (f + "/linkdir").c_str()), 0);
    ASSERT_EQ(::symlink(outside.File("precious").c_str(), (f + "/sub/linkfile").c_str()), 0);
    // The target does not exist, so a check that follows links would take this entry for missing
    // and leave it behind, and the folder would not be empty.
    ASSERT_EQ(::symlink("/nowhere", (f + "/dangling").c_str()), 0);

    // The second argument says whether the folder itself goes too: with false it stays and is
    // empty, with true it is removed.
    EXPECT_TRUE(DeleteFolderContents(f, false));
    EXPECT_TRUE(MyDirectoryExists(f));
    EXPECT_TRUE(std::filesystem::is_empty(f));
    EXPECT_EQ(ReadFileBytes(outside.File("precious")), "keep");

    EXPECT_TRUE(DeleteFolderContents(f, true));
    EXPECT_FALSE(MyDirectoryExists(f));
    EXPECT_TRUE(DeleteFolderContents(f, true));  // missing: nothing to do
}

TEST(FileDelete, RelativeFolderIsEmptiedButKept) {
    TempDir dir;
    ASSERT_TRUE(ForceDirs(dir.File("rel/sub")));
    WriteFileBytes(dir.File("rel/x"), "x");
    const std::string relative =
        std::filesystem::relative(dir.File("rel"), std::filesystem::current_path()).string();
    // Makes sure the path under test really is relative, since an absolute one would be removed
    // along with its contents.
    ASSERT_NE(relative.front(), '/');
    // Removal is requested, yet for a relative path only the contents go, and the call still
    // reports success.
    EXPECT_TRUE(DeleteFolderContents(relative, true));
    EXPECT_TRUE(MyDirectoryExists(dir.File("rel")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("rel")));
}

TEST(FileDelete, HomeAndItsParentsAreRefused) {
    TempDir dir;
    // Home is nested one level down so that its parent also lies inside the temporary folder and
    // can be tried without touching real data.
    const std::string home = dir.File("home/user");
    ASSERT_TRUE(ForceDirs(home + "/.config"));
    WriteFileBytes(home + "/.config/settings", "keep");
    HomeAt at(home);

    EXPECT_FALSE(DeleteFolderContents(home, true));
    EXPECT_FALSE(DeleteFolderContents(home + "/", false));
    EXPECT_FALSE(DeleteFolderContents(dir.File("home"), true));
    // This path ends in ".." and means the parent of home, so it has to be resolved before it is
    // compared. The trailing slash above is a similar case: another spelling of home itself.
    EXPECT_FALSE(DeleteFolderContents(dir.File("home/user/.."), false));
    EXPECT_EQ(ReadFileBytes(home + "/.config/settings"), "keep");

    // Below home everything works as usual.
    EXPECT_TRUE(DeleteFolderContents(home + "/.config", true));
    EXPECT_FALSE(MyDirectoryExists(home + "/.config"));
}
