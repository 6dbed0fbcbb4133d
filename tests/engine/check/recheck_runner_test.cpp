/*
 * Runs the Edge helper runner against a fake helper program and checks what comes back, what stays
 * on disk and which processes survive. The url handed to a run picks the fake's behaviour, such as
 * "fake:hang" or "fake:argv". The fixture copies the fake into the program folder as bvedge and
 * points the engine at a data folder of the test, so the tests recognise their helpers and job
 * files by the temp folder's path. Engine settings, the answer hook and the abort flag are shared
 * by the whole process, so a test sets them before it starts a run. The closing main supplies the
 * QApplication that the timer and message box tests need.
 */
#include "engine/check/recheck_runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QApplication>
#include <QThread>
#include <QTimer>

#include "../engine_test_env.h"
#include "controls/message_box_hook.h"
#include "engine/check/check_lock.h"
#include "engine/engine_state.h"
#include "fake_edge_helper.h"
#include "foundation/string_routines.h"
#include "platform/answer_hook.h"
#include "platform/command_line.h"
#include "platform/devtools_pipe.h"
#include "platform/private_temp.h"
#include "platform/processes.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using bvtest::ReadFileBytes;

// The start values are ones that no expected outcome uses. A test that then sees 0 or an empty
// string knows that the run wrote it, and did not merely leave the variable alone.
struct TRecheck {
    std::int32_t status = -1;
    std::string finalUrl = "unset";
    std::string headers = "unset";
    std::string page = "unset";
};

// The fake's "fake:argv" report.
struct TArgvReport {
    std::vector<std::string> argv;
    std::string folder;
    std::string cmd;
    std::string url;
};

TArgvReport ParseArgvReport(const std::string& page) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = page.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(page.substr(start, end - start));
    // The last value has no line break after it, so the loop leaves it over.
    lines.push_back(page.substr(start));
    TArgvReport report;
    // Text that does not start with a number makes stoul throw, which fails the calling test
    // instead of giving it an empty report.
    const std::size_t count = std::stoul(lines.at(0));
    report.argv.assign(lines.begin() + 1, lines.begin() + 1 + static_cast<std::ptrdiff_t>(count));
    report.folder = lines.at(1 + count);
    report.cmd = lines.at(2 + count);
    report.url = lines.at(3 + count);
    return report;
}

// Polls until the condition holds, at most 5 s.
bool Eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        // The time is looked at only after the condition has failed, so the condition is tried at
        // least once, and one that is already true costs no sleep.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// An empty suffix matches every name. A folder that cannot be opened gives an empty list through
// the error code, which lets tests ask about folders that no run has made yet. The names come in
// no fixed order.
std::vector<std::string> NamesIn(const std::string& folder, const std::string& suffix = "") {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(suffix)) names.push_back(name);
    }
    return names;
}

// Sets the time limit alone and leaves the other members at their defaults. Tests that need a
// clock of their own fill in ticks themselves.
TEdgeHelperWait Deadline(int seconds) {
    TEdgeHelperWait wait;
    wait.timeoutSeconds = seconds;
    return wait;
}

// Gathers the runner's output parameters into one value. If the abort predicate throws, the
// exception passes through here and the caller gets no result at all.
TRecheck RunRecheck(const std::string& url, const TEdgeAbortPredicate& aborted, const TEdgeHelperWait& wait) {
    TRecheck r;
    RunEdgeHelper(url, r.status, r.finalUrl, r.headers, r.page, aborted, wait);
    return r;
}

// Backdates a file or folder by counting back from the current wall clock. The flag makes a
// symbolic link change its own times and not those of its target.
void SetAgeSeconds(const std::string& path, int seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    // utimensat takes the access time first and the modification time second; both get the same
    // age.
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// GoogleTest builds a new fixture object for each test, so env starts afresh every time. The
// static helpers read the engine's temp folder when they are called, and so follow a test that
// switches data folders midway.
class RecheckRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { UseDataFolder(env.Dir().File("data")); }
    // The hooks that tests install capture their local variables by reference. Dropping the hook
    // here keeps a later message from reaching variables that no longer exist, and clearing the
    // flag keeps one test's abort out of the next.
    void TearDown() override {
        SetAnswerHook({});
        SetCheckAbort(false);
    }

    // The data folder and its temp and edge-data folders; the helper copied
    // into the program folder.
    void UseDataFolder(const std::string& data) {
        // Every path derives from the data folder, so one call moves job files, markers and cache
        // folders together.
        Engine().DataDir = data;
        Engine().TempDir = data + "/temp";
        Engine().EdgeDataDir = data + "/edgedata";
        // This also creates the data folder above it. The temp folder is only named here, not
        // created.
        fs::create_directories(Engine().EdgeDataDir);
        // Never over a copy that may still run: that file is busy.
        fs::copy_file(BV_FAKE_EDGE_HELPER, Helper(), fs::copy_options::skip_existing);
    }
    // Tests compare this text with the program path the runner used, so it has to be spelled
    // exactly as the runner builds it.
    std::string Helper() const { return env.ProgramFolder() + "/bvedge"; }

    // With a deadline of so many seconds.
    static TRecheck Run(const std::string& url, const TEdgeAbortPredicate& aborted, int seconds) {
        return RunRecheck(url, aborted, Deadline(seconds));
    }
    // Running helpers whose job lies in the temp folder.
    static std::vector<pid_t> HelperIds() {
        // A helper is recognised by its second argument, which must begin with /cmd=" and the temp
        // folder. The slash at the end of the prefix matters: for a temp folder /d/temp it keeps a
        // job in /d/temp2 from counting.
        std::vector<pid_t> ids;
        const std::string prefix = "/cmd=\"" + Engine().TempDir + "/";
        for (const pid_t pid : RunningProcessIds()) {
            // The size check comes before args[1] is read, since the list covers processes of
            // every kind, some with fewer than two arguments.
            const std::vector<std::string> args = ProcessArguments(pid);
            if (args.size() >= 2 && args[1].starts_with(prefix) && bvtest::IsRunningProcess(pid)) ids.push_back(pid);
        }
        return ids;
    }
    static int HelpersOfThisTempFolder() { return static_cast<int>(HelperIds().size()); }
    static void KillHelpersOfThisTempFolder() {
        // SIGKILL cannot be caught, so the helper gets no chance to write a result or a marker on
        // its way out.
        for (const pid_t pid : HelperIds()) ::kill(pid, SIGKILL);
    }
    // The ids the "fake:browser" helpers wrote.
    static std::vector<pid_t> ChildIds() {
        // A child file can be seen after it was created but before its id is in it. Such an empty
        // file is skipped, so a caller that polls picks the id up on a later round.
        std::vector<pid_t> ids;
        for (const std::string& name : NamesIn(Engine().TempDir, ".child")) {
            const std::string text = ReadFileBytes(Engine().TempDir + "/" + name);
            if (!text.empty()) ids.push_back(static_cast<pid_t>(std::stol(text)));
        }
        return ids;
    }
    // Covers both files of a job, the .ini with the order and the .done marker. Other files in the
    // temp folder, such as the .child notes, do not count.
    static std::vector<std::string> JobFilesLeft() {
        std::vector<std::string> left = NamesIn(Engine().TempDir, ".ini");
        for (const std::string& name : NamesIn(Engine().TempDir, ".done")) left.push_back(name);
        return left;
    }

    // Built before SetUp and destroyed after TearDown, so its folders exist for the whole test.
    bvtest::EngineTestEnv env;
};

TEST_F(RecheckRunnerTest, ResultComesBackByteForByte) {
    struct Case {
        std::string url;
        std::string urlAsRead;
    };
    const Case cases[] = {
        {"fake:page", "fake:page"},
        // The escaping carries backslash, CR and LF through the job file.
        {"fake:page\\a\r\nb\rc\nd\\", "fake:page\\a\r\nb\rc\nd\\"},
        // Values are trimmed when read.
        {"  fake:page \t", "fake:page"},
    };
    for (const Case& c : cases) {
        // The fake appends "|" and the url as it read it to its page. One comparison thus checks
        // both directions: the url on its way through the job file and the page on its way back.
        // The third case goes out with blanks around it and must return as "fake:page".
        const TRecheck r = Run(c.url, {}, 5);
        EXPECT_EQ(r.status, fake_edge::kStatus);
        EXPECT_EQ(r.finalUrl, fake_edge::kFinalUrl);
        EXPECT_EQ(r.headers, fake_edge::kHeaders);
        EXPECT_EQ(r.page, std::string(fake_edge::kPage) + "|" + c.urlAsRead);
    }
}

TEST_F(RecheckRunnerTest, HelperGetsTheJobAsOneQuotedArgumentInItsOwnFolder) {
    // The second folder name holds a blank. Without working quotes the job path would fall into
    // two arguments there, and the count of 2 below would fail.
    for (const std::string data : {"data", "data folder"}) {
        SCOPED_TRACE(data);
        UseDataFolder(env.Dir().File(data));
        const TRecheck r = Run("fake:argv", {}, 5);
        ASSERT_EQ(r.status, 200);
        const TArgvReport report = ParseArgvReport(r.page);
        ASSERT_EQ(report.argv.size(), 2u);
        EXPECT_EQ(report.argv[0], Helper());
        const std::string job = report.cmd;
        EXPECT_EQ(report.argv[1], "/cmd=\"" + job + "\"");
        EXPECT_EQ(report.folder, env.ProgramFolder());
        EXPECT_EQ(report.url, "fake:argv");

        // The job: "<temp folder>/<stamp>.ini".
        const fs::path jobPath(job);
        EXPECT_EQ(jobPath.parent_path().string(), Engine().TempDir);
        EXPECT_EQ(jobPath.extension().string(), ".ini");
        const std::string stamp = jobPath.stem().string();
        // Only the form is checked, a long run of digits, because the value itself differs from
        // run to run.
        EXPECT_GE(stamp.size(), 18u);
        EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);

        // The keys in their order; the cache folder has a stamp of its own.
        const std::vector<std::string> lines = SplitTextLines(r.headers);
        // For this url the fake returns the lines of the job file as its headers. The count is
        // asserted because the lines are read by index afterwards.
        ASSERT_EQ(lines.size(), 4u) << r.headers;
        EXPECT_EQ(lines[0], "configdir=" + Engine().DataDir);
        EXPECT_EQ(lines[1], "tempdir=" + Engine().TempDir);
        ASSERT_TRUE(lines[2].starts_with("cachedir=" + Engine().EdgeDataDir + "/"));
        // What is left after the edge-data folder must be one plain folder name: not empty, and
        // without a further slash.
        const std::string cacheName = lines[2].substr(std::string("cachedir=" + Engine().EdgeDataDir + "/").size());
        EXPECT_FALSE(cacheName.empty());
        EXPECT_EQ(cacheName.find('/'), std::string::npos);
        EXPECT_NE(cacheName, stamp);
        EXPECT_EQ(lines[3], "url=fake:argv");
    }
}

TEST_F(RecheckRunnerTest, DamagedOrMissingValuesReadAsEmpty) {
    // One damaged value must not spoil the others: status, final url and headers still arrive
    // while the page alone is empty.
    const TRecheck damaged = Run("fake:damaged", {}, 5);
    EXPECT_EQ(damaged.status, fake_edge::kStatus);
    EXPECT_EQ(damaged.finalUrl, fake_edge::kFinalUrl);
    EXPECT_EQ(damaged.headers, fake_edge::kHeaders);
    EXPECT_EQ(damaged.page, "");

    // With the keys absent, the outputs are set to 0 and empty strings and do not keep the start
    // values of TRecheck.
    const TRecheck missing = Run("fake:nokeys", {}, 5);
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.finalUrl, "");
    EXPECT_EQ(missing.headers, "");
    EXPECT_EQ(missing.page, "");
}

TEST_F(RecheckRunnerTest, NoMarkerBeforeTheDeadlineEndsTheHelperAndLeavesNothing) {
    // One second is the whole time allowed here, so the run has to give up before the fake
    // delivers its result.
    const TRecheck r = Run("fake:late", {}, 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.finalUrl, "");
    EXPECT_EQ(r.headers, "");
    EXPECT_EQ(r.page, "");
    // The helper was ended before the files went: no late result can come.
    EXPECT_EQ(HelpersOfThisTempFolder(), 0);
    EXPECT_TRUE(JobFilesLeft().empty());
}

TEST_F(RecheckRunnerTest, AHelperThatEndsWithoutAMarkerEndsTheWaitAtOnce) {
    // The clock never moves: only the helper's end can stop the wait.
    TEdgeHelperWait frozen;
    // With the tick count fixed at 1000 no time ever passes for the wait, so a deadline cannot
    // hide a missed end of the helper.
    frozen.ticks = [] { return std::uint64_t{1000}; };
    struct Case {
        const char* name;
        const char* url;
        bool killed;
    };
    const Case cases[] = {{"ends by itself", "fake:silent", false}, {"killed", "fake:hang", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Atomic because this thread polls it while the worker sets it. The plain result r needs
        // no such care, as it is read only after the join.
        std::atomic<bool> returned = false;
        TRecheck r;
        std::thread worker([&] {
            r = RunRecheck(c.url, {}, frozen);
            returned = true;
        });
        if (c.killed) {
            // The helper has to be up before it can be killed. A kill sent too early would find no
            // process, and the wait would go on with a helper that hangs.
            ASSERT_TRUE(Eventually([&] { return HelpersOfThisTempFolder() == 1; }));
            KillHelpersOfThisTempFolder();
        }
        const bool ended = Eventually([&] { return returned.load(); });
        // On failure the wait may still be going on, and the join below would block with it.
        // Killing the helper removes what it may be waiting for.
        if (!ended) KillHelpersOfThisTempFolder();
        worker.join();
        EXPECT_TRUE(ended);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.page, "");
        EXPECT_TRUE(JobFilesLeft().empty());
    }
}

TEST_F(RecheckRunnerTest, AJobThatCannotBeWrittenStartsNoHelper) {
    std::vector<std::string> boxes;
    SetAnswerHook([&](const TMessageRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });
    // A plain file where the temp folder should be: no job file can be made.
    fs::remove_all(Engine().TempDir);
    // The text written here is compared after the run, which proves that the runner neither
    // replaced the file nor wrote to it.
    bvtest::WriteFileBytes(Engine().TempDir, "not a folder");
    const TRecheck r = Run("fake:page", {}, 5);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.page, "");
    EXPECT_EQ(bvtest::ReadFileBytes(Engine().TempDir), "not a folder");
    // A helper without its job would have shown "QV-Brokvine Help Tool".
    EXPECT_EQ(HelpersOfThisTempFolder(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RecheckRunnerTest, TheHelperGetsAShortPrivateTemporaryFolderThatGoesWithTheJob) {
    const TRecheck r = Run("fake:tmpdir", {}, 5);
    ASSERT_EQ(r.status, 200);
    const std::string tmp = r.page;
    // Inside the private temp folder when TMPDIR leaves room for it (a long
    // one has a test of its own), short enough for a socket path below it.
    if (PrivateTempPath().size() + std::string("bvXXXXXX").size() <= kBrowserTempFolderMax) {
        EXPECT_TRUE(tmp.starts_with(PrivateTempPath())) << tmp;
    }
    // A Unix socket path on Linux has room for 108 bytes including the closing zero, so folder and
    // longest name below it may come to 107 at most.
    EXPECT_LT(tmp.size() + kBrowserLongestTempPath.size(), 108u) << tmp;
    // The fake reported a folder that existed while it ran. By the time the runner returns it must
    // be gone.
    EXPECT_FALSE(fs::exists(tmp));
}

TEST_F(RecheckRunnerTest, UnderALongTmpDirTheHelpersFolderIsStillShortAndPrivate) {
    // A TMPDIR of 100 bytes: a folder inside it would leave no room for the
    // browser's socket below it.
    const bvtest::TmpDirOfLength longTmp(100);
    const TRecheck r = Run("fake:tmpdir", {}, 5);
    ASSERT_EQ(r.status, 200);
    const std::string tmp = r.page;
    EXPECT_LE(tmp.size() + kBrowserLongestTempPath.size(), 107u) << tmp;
    EXPECT_EQ(tmp.find(longTmp.Path()), std::string::npos) << tmp;
    // In a private folder of this user, named as the job folders are.
    const std::string parent = fs::path(tmp).parent_path().string() + "/";
    const std::vector<std::string> privateFolders = PrivateTempFolders();
    EXPECT_NE(std::find(privateFolders.begin(), privateFolders.end(), parent), privateFolders.end()) << tmp;
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the folder's place would show its own
    // mode and fail the next check.
    ASSERT_EQ(::lstat(parent.c_str(), &st), 0);
    // The mask keeps the permission bits alone; 0700 means that nobody but the owner may enter or
    // list the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_TRUE(fs::path(tmp).filename().string().starts_with("bv")) << tmp;
    EXPECT_FALSE(fs::exists(tmp));
}

TEST_F(RecheckRunnerTest, AtTheStartOnlyLeftoverJobFoldersOfThisDataFolderWithoutAHelperGo) {
    // A helper still at work on a job of ours.
    const std::string runningJob = Engine().TempDir + "/running.ini";
    TChildProcess running;
    ASSERT_TRUE(running.Start(
        {Helper(), QuoteWindowsArgument("/cmd=\"" + runningJob + "\"") + " --sleep", env.ProgramFolder()}));
    // Right after the start the child can still show the program that launched it. The clean-up
    // below must already see it as the helper, or its job folder would seem abandoned.
    ASSERT_TRUE(Eventually([&] { return ProgramPathOf(running.Pid()) == Helper(); }));

    // Job folders as a program killed in the middle of its jobs leaves them.
    struct Case {
        const char* what;
        // The note's job file; none without.
        std::optional<std::string> job;
        bool goes;
        // Filled in once mkdtemp has made the folder for the case.
        std::string folder = {};
    };
    // A folder goes only if its note names a job in this temp folder and no helper works on that
    // job. Each case that stays breaks one of these conditions, and the one without a note gives
    // nothing to judge by.
    std::vector<Case> cases = {
        {"its helper has gone", Engine().TempDir + "/gone.ini", true},
        {"its helper still runs", runningJob, false},
        {"a job of another data folder", env.Dir().File("other/temp/gone.ini"), false},
        {"a temp folder that only starts like ours", Engine().TempDir + "2/gone.ini", false},
        {"no note", std::nullopt, false},
    };
    const std::string base = PrivateTempPath();
    for (Case& c : cases) {
        // mkdtemp replaces the X characters in place, so the string becomes the name of the new
        // folder.
        std::string pattern = base + "bvXXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        c.folder = pattern;
        bvtest::WriteFileBytes(c.folder + "/.org.chromium.Chromium.a1b2c3", "shared memory");
        if (c.job) bvtest::WriteFileBytes(c.folder + "/bvjob", *c.job);
    }
    // A link with a job folder's name is no job folder: neither it nor what
    // it points to goes.
    const std::string target = env.Dir().File("linked");
    fs::create_directories(target);
    bvtest::WriteFileBytes(target + "/bvjob", Engine().TempDir + "/gone.ini");
    std::string link = base + "bvXXXXXX";
    // Making a real folder first and then removing it yields an unused name of the right form,
    // which the link then takes over.
    ASSERT_NE(::mkdtemp(link.data()), nullptr);
    fs::remove(link);
    fs::create_directory_symlink(target, link);

    RemoveLeftoverJobFolders();

    for (const Case& c : cases) EXPECT_EQ(fs::exists(c.folder), !c.goes) << c.what;
    // Asks about the link itself, because exists would follow it and answer for the target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(target + "/bvjob"));
    EXPECT_FALSE(running.HasEnded());
    running.Kill();
    // These folders lie in the private temp folder, outside the test's data folder, so they are
    // removed by hand. Removing the link afterwards takes the link alone and leaves its target.
    for (const Case& c : cases) fs::remove_all(c.folder);
    fs::remove(link);
}

TEST_F(RecheckRunnerTest, StoppingTheWaitEndsTheHelperAndWhatItStarted) {
    // Aborted after the helper has started its "browser".
    const TRecheck r = Run(
        "fake:browser", [] { return !ChildIds().empty(); }, 30);
    EXPECT_EQ(r.status, 0);
    const std::vector<pid_t> children = ChildIds();
    // Exactly one child is needed, as its id is used by index below.
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(HelpersOfThisTempFolder(), 0);
    // Its "browser" went with it (killed, then reaped by init).
    EXPECT_TRUE(Eventually([&] { return !bvtest::IsRunningProcess(children[0]); }));
}

TEST_F(RecheckRunnerTest, DefaultDeadlineIsSixtySecondsAfterTheStart) {
    // The clock moves on only when the wait asks whether to stop: it stands
    // at the start, then just before, at and just after 60 s, then far beyond.
    const std::vector<std::uint64_t> values = {1000, 60999, 61000, 61001, 1000000};
    std::size_t polls = 0;
    TEdgeHelperWait wait;
    // The index stops at the last value, so a wait that misses the limit sees a huge time and
    // still comes to an end. timeoutSeconds stays untouched, since its default is what the test
    // measures.
    wait.ticks = [&] { return values[std::min(polls, values.size() - 1)]; };
    const TRecheck r = RunRecheck(
        "fake:hang",
        [&] {
            ++polls;
            return false;
        },
        wait);
    EXPECT_EQ(r.status, 0);
    // The wait ended at the first tick past 60 s, not before, not later.
    EXPECT_EQ(polls, 3u);
}

TEST_F(RecheckRunnerTest, EveryPathRemovesJobAndMarkerAndCleansOldFolders) {
    // The ways a run can end. Whichever it is, the clean-up checked below has to happen.
    enum class Path { Result, Deadline, Abort, Thrown, Missing };
    struct Case {
        const char* name;
        Path path;
        const char* url;
    };
    const Case cases[] = {
        {"result", Path::Result, "fake:page"},
        {"deadline", Path::Deadline, "fake:hang"},
        {"abort", Path::Abort, "fake:hang"},
        {"thrown", Path::Thrown, "fake:hang"},
        {"missing helper", Path::Missing, "fake:page"},
    };
    std::vector<std::string> boxes;
    SetAnswerHook([&](const TMessageRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // A data folder per case: a helper of an earlier case may still run.
        UseDataFolder(env.Dir().File(std::string("data ") + c.name));
        fs::create_directories(Engine().EdgeDataDir + "/old/sub");
        bvtest::WriteFileBytes(Engine().EdgeDataDir + "/old/sub/f", "x");
        // Aged last, because creating the entry inside it renews the folder's modification time.
        SetAgeSeconds(Engine().EdgeDataDir + "/old", 4 * 60);
        // Has to come after UseDataFolder, which would copy a missing helper back in.
        if (c.path == Path::Missing) fs::remove(Helper());

        int asked = 0;
        // Counts how often the runner asks, which shows below that one answer of "stop", or one
        // exception, is enough.
        TEdgeAbortPredicate aborted = [&] {
            ++asked;
            if (c.path == Path::Thrown) throw std::runtime_error("asked");
            return c.path == Path::Abort;
        };
        TRecheck r;
        // The exception leaves r at its start values, so the result checks further down pass over
        // this case.
        if (c.path == Path::Thrown)
            EXPECT_THROW(Run(c.url, aborted, 5), std::runtime_error);
        else
            r = Run(c.url, aborted, c.path == Path::Result ? 5 : 1);

        EXPECT_TRUE(JobFilesLeft().empty());
        EXPECT_FALSE(fs::exists(Engine().EdgeDataDir + "/old"));
        if (c.path == Path::Result) {
            EXPECT_EQ(r.status, fake_edge::kStatus);
            // The helper made its cache folder; it is young and stays.
            EXPECT_EQ(NamesIn(Engine().EdgeDataDir).size(), 1u);
        } else if (c.path != Path::Thrown) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.page, "");
        }
        if (c.path == Path::Abort || c.path == Path::Thrown) {
            // Given up after the first wait; the helper it had started is gone.
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(HelpersOfThisTempFolder(), 0);
        }
        // The missing helper is reported once, with its full path. The other endings are normal
        // ones and must stay silent.
        if (c.path == Path::Missing)
            EXPECT_EQ(boxes, std::vector<std::string>{"File not found:\r\n" + Helper()});
        else
            EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(RecheckRunnerTest, TheCheckAbortFlagStopsOnlyCallersThatWatchIt) {
    // Set before either run starts. The first run passes no predicate and so must get its page in
    // spite of the flag; the second passes IsCheckAborted and must come back empty, although the
    // fake would answer the same url.
    SetCheckAbort(true);
    const TRecheck unwatched = Run("fake:page", {}, 5);
    EXPECT_EQ(unwatched.status, fake_edge::kStatus);
    EXPECT_EQ(unwatched.page, std::string(fake_edge::kPage) + "|fake:page");

    const TRecheck watched = Run("fake:page", IsCheckAborted, 5);
    EXPECT_EQ(watched.status, 0);
    EXPECT_EQ(watched.page, "");
}

TEST_F(RecheckRunnerTest, MissingHelperAskedFromAWorkerWhileTheMainThreadWaits) {
    InstallMessageBoxHook();
    fs::remove(Helper());
    // The hook can run on a thread other than the one that reads the list, so the list and the
    // thread flag are used under this lock.
    std::mutex lock;
    std::vector<std::string> boxes;
    bool askedOnMainThread = false;
    SetAnswerHook([&](const TMessageRequest& request) {
        std::lock_guard guard(lock);
        boxes.push_back(request.text);
        // The thread of the application object is the main thread, which is where a question from
        // a worker has to be shown.
        askedOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return IDOK;
    });
    std::atomic<bool> finished = false;
    TRecheck r;
    std::thread worker([&] {
        r = Run("fake:page", {}, 1);
        finished = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!finished && std::chrono::steady_clock::now() < end) {
        // The worker's question reaches the main thread as an event. Were this thread simply to
        // block in join, nobody would handle it.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(finished) << "the worker is still waiting";
    worker.join();
    EXPECT_EQ(r.status, 0);
    std::lock_guard guard(lock);
    EXPECT_EQ(boxes, std::vector<std::string>{"File not found:\r\n" + Helper()});
    EXPECT_TRUE(askedOnMainThread);
}

TEST_F(RecheckRunnerTest, SixWorkersAtOnceGetTheirOwnJobsAndResults) {
    constexpr int kWorkers = 6;
    // Sized before the threads start, so the elements do not move, and each worker writes only the
    // one at its own index. That makes a lock unnecessary.
    std::vector<TRecheck> results(kWorkers);
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([i, &results] { results[i] = Run("fake:argv#" + std::to_string(i), {}, 5); });
    for (std::thread& worker : workers) worker.join();
    std::set<std::string> jobs;
    for (int i = 0; i < kWorkers; ++i) {
        ASSERT_EQ(results[i].status, 200) << i;
        const TArgvReport report = ParseArgvReport(results[i].page);
        EXPECT_EQ(report.url, "fake:argv#" + std::to_string(i));
        // A set drops duplicates, so two workers sharing one job file would leave fewer than six
        // entries.
        jobs.insert(report.cmd);
    }
    EXPECT_EQ(jobs.size(), static_cast<std::size_t>(kWorkers));
    EXPECT_TRUE(JobFilesLeft().empty());
}

// A worker thread with a timer of its own: it would fire only if the wait
// processed this thread's events.
class TimedWorker : public QThread {
public:
    // Written by the worker thread and read after wait has returned, so it needs no lock.
    int fired = 0;
    TRecheck result;

protected:
    // The timer is created inside run and therefore belongs to the worker thread. Its timeouts
    // need event processing on that thread, and as run starts no event loop, only the wait itself
    // could cause one.
    void run() override {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [this] { ++fired; });
        timer.start(50);
        result = RunRecheck("fake:hang", {}, Deadline(1));
    }
};

TEST_F(RecheckRunnerTest, OnlyTheMainThreadProcessesEventsWhileItWaits) {
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start(50);
    // A wait of one second has room for about 20 timeouts of 50 ms. Asking for two proves that
    // events were processed and leaves slack for a slow machine.
    Run("fake:hang", {}, 1);
    timer.stop();
    EXPECT_GE(fired, 2);

    TimedWorker worker;
    worker.start();
    // A false return means that the worker was still running after five seconds, and then its
    // members must not be read yet.
    ASSERT_TRUE(worker.wait(5000));
    EXPECT_EQ(worker.result.status, 0);
    EXPECT_EQ(worker.fired, 0);
}

TEST_F(RecheckRunnerTest, StaleHelpersEndOnlyWhenTheyRunAJobOfThisInstance) {
    // None running: nothing to end, nothing shown.
    KillStaleHelpers();

    const std::string elsewhere = env.Dir().File("elsewhere");
    fs::create_directories(elsewhere);
    fs::copy_file(BV_FAKE_EDGE_HELPER, elsewhere + "/bvedge");
    const std::string ourTemp = Engine().TempDir;
    struct Case {
        const char* name;
        std::string program;
        std::string job;
        bool ends;
    };
    // A helper ends only if it runs from this program folder and its job lies in this temp folder.
    // The cases that survive fail one of the two; "temp2/1.ini" shows that the folder name must
    // match up to its slash.
    const std::vector<Case> cases = {
        {"our job", Helper(), ourTemp + "/1.ini", true},
        {"our job, a folder with a blank", Helper(), ourTemp + "/a b/1.ini", true},
        {"another instance's data folder", Helper(), env.Dir().File("other/temp/1.ini"), false},
        {"a temp folder that only starts like ours", Helper(), ourTemp + "2/1.ini", false},
        {"a copy elsewhere on our job", elsewhere + "/bvedge", ourTemp + "/1.ini", false},
        {"no job", Helper(), "", false},
    };
    // Held by pointer so that a child process object keeps its address while the vector grows.
    std::vector<std::unique_ptr<TChildProcess>> helpers;
    for (const Case& c : cases) {
        auto& child = helpers.emplace_back(std::make_unique<TChildProcess>());
        // The inner quotes belong to the argument itself and must survive, so the whole is quoted
        // again for the command line. Without a job the helper gets "--sleep" alone, which leaves
        // nothing to match.
        const std::string args =
            c.job.empty() ? "--sleep" : QuoteWindowsArgument("/cmd=\"" + c.job + "\"") + " --sleep";
        ASSERT_TRUE(child->Start({c.program, args, ProgramFolder(c.program)})) << c.name;
        // It runs its program, not the one that started it.
        ASSERT_TRUE(Eventually([&] { return ProgramPathOf(child->Pid()) == c.program; })) << c.name;
    }
    KillStaleHelpers();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].ends)
            EXPECT_TRUE(Eventually([&] { return helpers[i]->HasEnded(); }));
        else
            EXPECT_FALSE(helpers[i]->HasEnded());
        // Ends the survivors too, after their check, so that no sleeping helper outlives the test.
        helpers[i]->Kill();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the QApplication is built, so the variable has to be set
    // before that. A value set from outside wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
