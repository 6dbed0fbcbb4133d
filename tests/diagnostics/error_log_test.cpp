// The rolling error log: newest first, at most five reports, old logs go.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

#include "diagnostics/error_log.h"
#include "diagnostics/exception_reporter.h"
#include "platform/answer_hook.h"
#include "support/test_support.h"

namespace {

std::string Report(int n) { return "===== ERROR-LOG =====\r\nreport " + std::to_string(n) + "\r\n"; }

// Counts matches that do not overlap, as the search resumes behind each one. The sub text must not
// be empty, or the search would never move on.
int Count(const std::string& s, const std::string& sub) {
    int n = 0;
    for (std::size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + sub.size())) ++n;
    return n;
}

TEST(ErrorLogText, SixthReportLeavesTheNewestFive) {
    std::string text;
    for (int i = 1; i <= 6; ++i) text = RollErrorLogText(Report(i), text);
    EXPECT_EQ(Count(text, "===== ERROR-LOG ====="), 5);
    // rfind with position 0 tests only the start of the text. Reports are joined by one blank
    // line.
    EXPECT_EQ(text.rfind("===== ERROR-LOG =====\r\nreport 6\r\n\r\n===== ERROR-LOG =====\r\nreport 5", 0), 0u);
    EXPECT_EQ(text.find("report 1"), std::string::npos);
    // The line break that ended the oldest report is trimmed, so the text ends with the 8
    // characters of its last line.
    EXPECT_EQ(text.substr(text.size() - 8), "report 2");
}

TEST(ErrorLogText, TextAboveTheFirstHeaderIsNeverCut) {
    std::string text;
    for (int i = 1; i <= 5; ++i) text = RollErrorLogText(Report(i), text);
    text = RollErrorLogText("*\r\n***** HANDLED EXCEPTION *****\r\n*\r\n" + Report(6), text);
    EXPECT_EQ(text.rfind("*\r\n***** HANDLED EXCEPTION *****", 0), 0u);
    EXPECT_EQ(Count(text, "===== ERROR-LOG ====="), 5);
    // A header inside a message counts too.
    text = RollErrorLogText("===== ERROR-LOG =====\r\nMessage: ===== ERROR-LOG =====", text);
    // The new text brings two headers to the five already there. Seven are two too many, so
    // reports 2 and 3 both go, although only one report was added.
    EXPECT_EQ(Count(text, "===== ERROR-LOG ====="), 5);
    EXPECT_EQ(text.find("report 3"), std::string::npos);
}

TEST(ErrorLogFile, WritesOnTopOfTheOldFileOrAFreshOne) {
    bvtest::TempDir dir;
    const std::string log = dir.File("brokvine.err");
    AppendReportToLogFile(log, Report(1));
    EXPECT_EQ(bvtest::ReadFileBytes(log), "===== ERROR-LOG =====\r\nreport 1");
    AppendReportToLogFile(log, Report(2));
    EXPECT_EQ(bvtest::ReadFileBytes(log), "===== ERROR-LOG =====\r\nreport 2\r\n\r\n===== ERROR-LOG =====\r\nreport 1");
    EXPECT_TRUE(LogFolderExists(log));
    // A bare file name has no folder part, which counts as no folder.
    EXPECT_FALSE(LogFolderExists("brokvine.err"));
    EXPECT_FALSE(LogFolderExists(dir.File("missing/brokvine.err")));
}

TEST(ErrorLogFile, FailedWriteLeavesThePreviousLogByteIdentical) {
    bvtest::TempDir dir;
    const std::string log = dir.File("brokvine.err");
    // Each report is 33 + 300 = 333 bytes long, so a log of five passes the 512 bytes allowed
    // below within its second report.
    for (int i = 1; i <= 5; ++i) AppendReportToLogFile(log, Report(i) + std::string(300, 'x'));
    const std::string previous = bvtest::ReadFileBytes(log);
    ASSERT_EQ(Count(previous, "===== ERROR-LOG ====="), 5);
    {
        // A full disk: all four attempts fail part-way.
        bvtest::FileSizeLimit full(512);
        AppendReportToLogFile(log, Report(6) + std::string(300, 'y'));
    }
    EXPECT_EQ(bvtest::ReadFileBytes(log), previous);
}

// Sets both access and modification time. It returns void because ASSERT_EQ leaves the function
// with a plain return.
void SetAge(const std::string& file, std::time_t secondsAgo) {
    const std::time_t t = std::time(nullptr) - secondsAgo;
    timeval times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
}

TEST(ErrorLogFile, LogMoreThanSevenWholeDaysOldIsDeleted) {
    bvtest::TempDir dir;
    const std::string old = dir.File("old.err");
    const std::string young = dir.File("young.err");
    bvtest::WriteFileBytes(old, "x");
    bvtest::WriteFileBytes(young, "x");
    // Age counts in whole days: 8 days and a minute make 8, which is over the limit, while 7 days
    // and 23 hours still make 7 and the file stays.
    SetAge(old, 8 * 86400 + 60);
    SetAge(young, 7 * 86400 + 23 * 3600);
    // The reporter is made without the call-stack start: answer its box.
    auto hook = SetAnswerHook([](const TMessageRequest&) { return IDOK; });
    EnsureMyExcept();
    SetAnswerHook(hook);
    // Naming the log file is what triggers the age check. The name is kept even when the file
    // itself is deleted.
    MyExcept->SetLogFileName(old);
    EXPECT_EQ(MyExcept->LogFileName(), old);
    MyExcept->SetLogFileName(young);
    MyExcept->SetLogFileName("");
    struct stat st{};
    EXPECT_NE(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(::stat(young.c_str(), &st), 0);
}

}  // namespace
