// Fatal signals in a real program whose state would stop an ordinary
// report: other threads hold the diagnostics' locks, or the heap is
// corrupt. The crashed process still ends within seconds, and the report
// reaches the top of its error log through the crash-report instance.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>

#include <filesystem>
#include <string>

#include "report_program_runner.h"
#include "support/sanitizer.h"
#include "support/test_support.h"

namespace {

class FatalSignalProgram : public bvtest::ReportProgramTest {
protected:
    // Runs the program until it says it crashes; then it must be gone
    // within 5 seconds, ended by the handler with exit code 0.
    void CrashAndExpectAQuickEnd(const std::string& mode, std::map<std::string, std::string> extra) {
        extra["BV_TEST_LOG_FILE"] = log;
        extra["BV_TEST_DIALOG_FILE"] = dialogs;
        QProcess process;
        bvtest::StartReportProgram(process, root, {mode}, extra);
        std::string out;
        while (out.find("crashing\n") == std::string::npos && process.waitForReadyRead(60000))
            out += process.readAllStandardOutput().toStdString();
        ASSERT_NE(out.find("crashing\n"), std::string::npos) << process.readAllStandardError().toStdString();
        const bool ended = process.waitForFinished(5000);
        if (!ended) {
            process.kill();
            process.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "the crashed process hangs";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // The report as the crash-report instance showed it (after logging it).
    std::string ShownReport() {
        EXPECT_TRUE(bvtest::WaitForFileText(dialogs, "=====END=====", 60));
        const std::string shown = bvtest::ReadTextFile(dialogs);
        EXPECT_EQ(shown.rfind("DIALOG continue=0\n===== ERROR-LOG =====", 0), 0u) << shown;
        return shown;
    }

    // Names left in the program's private temp folder (it runs with TMPDIR root/tmp).
    std::vector<std::string> CrashRecordsLeft() const {
        std::vector<std::string> left;
        const std::string temp = root + "/tmp/tollav-" + std::to_string(::getuid());
        if (!std::filesystem::exists(temp)) return left;
        for (const auto& entry : std::filesystem::directory_iterator(temp))
            if (entry.path().filename().string().rfind("crashreport", 0) == 0) left.push_back(entry.path());
        return left;
    }
};

// One thread waits inside the error log's lock for a pipe nobody opens and
// another holds the trace lock: a report that took either would hang.
TEST_F(FatalSignalProgram, CrashWhileOtherThreadsHoldTheDiagnosticsLocksIsReportedAtTheTopOfTheLog) {
    const std::string stuck = dir.File("stuck.err");
    ASSERT_EQ(::mkfifo(stuck.c_str(), 0600), 0);
    std::string old;
    for (int i = 1; i <= 5; ++i) old += "===== ERROR-LOG =====\r\nold report " + std::to_string(i) + "\r\n\r\n";
    bvtest::WriteFileBytes(log, old);

    ASSERT_NO_FATAL_FAILURE(
        CrashAndExpectAQuickEnd("lockedcrash", {{"BV_TEST_STUCK_LOG", stuck}, {"BV_TEST_EXTRA", "Checking page 7"}}));
    const std::string shown = ShownReport();
    EXPECT_NE(shown.find("Exception class: Signal SIGSEGV\r\n"), std::string::npos) << shown;

    const std::string text = bvtest::ReadTextFile(log);
    EXPECT_EQ(text.rfind("===== ERROR-LOG =====\r\nDate/Time      : ", 0), 0u) << text;
    EXPECT_EQ(bvtest::CountOccurrences(text, "===== ERROR-LOG ====="), 5) << "the oldest report makes room";
    EXPECT_NE(text.find("\r\n\r\n===== ERROR-LOG =====\r\nold report 1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("old report 5"), std::string::npos);
    const std::string report = text.substr(0, text.find("old report 1"));
    EXPECT_NE(report.find("Exception class: Signal SIGSEGV\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find(", fault address $0000000000000010\r\n"), std::string::npos) << report;
    EXPECT_TRUE(bvtest::Matches(report, R"(\r\nCommandline    : \S+diagnostics_report_program lockedcrash\r\n)"))
        << report;
    EXPECT_NE(report.find("\r\nDisplay mode   : 800x800, 32bit\r\nChecking page 7\r\n"), std::string::npos) << report;
    EXPECT_TRUE(bvtest::Matches(report, R"(\r\nMain Thread \(#\d+\) \r\n  \$00000001[0-9A-F]{8} )")) << report;
    // The stacks were taken while the crashed process waited, its
    // crashed thread among them.
    EXPECT_NE(report.find("\r\n\r\n\r\n===== WIN-CALLSTACK =====\r\n\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find(" - MAIN THREAD\r\n"), std::string::npos) << report;
    EXPECT_EQ(CrashRecordsLeft(), std::vector<std::string>());
}

// The C library finds the heap broken while it holds the heap's lock and
// aborts: a report that allocated would wait for that lock for good.
TEST_F(FatalSignalProgram, HeapCorruptionIsReported) {
#ifdef BV_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer has a heap of its own and reports the corruption itself";
#endif
    ASSERT_NO_FATAL_FAILURE(CrashAndExpectAQuickEnd("heapcrash", {}));
    ShownReport();
    const std::string text = bvtest::ReadTextFile(log);
    EXPECT_EQ(text.rfind("===== ERROR-LOG =====\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Exception class: Signal SIGABRT\r\nMessage: SIGABRT at address $"), std::string::npos) << text;
    EXPECT_NE(text.find("===== WIN-CALLSTACK ====="), std::string::npos) << text;
    EXPECT_EQ(CrashRecordsLeft(), std::vector<std::string>());
}

}  // namespace
