// Error reports end to end, in a real program with its address map: an
// exception from an event handler or a worker thread, a second exception
// while the dialog is open, a segfault, a worker's stack overflow and the
// crash-report instance that shows their reports.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/fatal_signals.h"
#include "report_program_runner.h"
#include "support/test_support.h"

namespace {

class ErrorReportProgram : public bvtest::ReportProgramTest {
protected:
    bvtest::TProgramRun Run(const std::string& mode, std::map<std::string, std::string> extra = {}) {
        extra["BV_TEST_LOG_FILE"] = log;
        extra["BV_TEST_DIALOG_FILE"] = dialogs;
        return bvtest::RunReportProgram(root, {mode}, extra);
    }

    // The program's private temp folder (it runs with TMPDIR root/tmp).
    std::string PrivateTemp() const {
        const std::string temp = root + "/tmp/tollav-" + std::to_string(::getuid()) + "/";
        std::filesystem::create_directories(temp);
        std::filesystem::permissions(temp, std::filesystem::perms::owner_all);
        return temp;
    }

    // A fatal signal's report, shown by the crash-report instance with
    // Continue disabled (the crashed process is gone); that instance has
    // put it into the log before. Returns the log's text.
    std::string ExpectShownByCrashReportInstance(const bvtest::TProgramRun& run) {
        EXPECT_TRUE(bvtest::WaitForFileText(dialogs, "=====END=====", 60)) << run.err;
        const std::string shown = bvtest::ReadTextFile(dialogs);
        EXPECT_EQ(shown.rfind("DIALOG continue=0\n===== ERROR-LOG =====", 0), 0u) << shown;
        EXPECT_NE(shown.find("Signal SIGSEGV"), std::string::npos);
        return bvtest::ReadTextFile(log);
    }
};

TEST_F(ErrorReportProgram, ExceptionFromAnEventHandlerIsLoggedShownAndTheLoopGoesOn) {
    const auto run = Run("throw");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("continued dialogs=1"), std::string::npos) << run.out << run.err;

    const std::string text = bvtest::ReadTextFile(log);
    EXPECT_EQ(text.rfind("===== ERROR-LOG =====\r\n", 0), 0u);
    EXPECT_NE(text.find("Exception class: (anonymous namespace)::EReportTestError\r\n"), std::string::npos);
    EXPECT_NE(text.find("Message: boom from an event handler\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nMain Thread (#"), std::string::npos);
    // The worker's line in the THREADS section, its name as a token.
    EXPECT_TRUE(bvtest::Matches(text, R"(===== THREADS =====\r\n#\d{8}: running\.{7}\[\$2:)")) << text;
    EXPECT_NE(text.find("\r\n\r\n\r\n===== WIN-CALLSTACK =====\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find(" - MAIN THREAD\r\n"), std::string::npos);
    // Own frames carry unit, line and procedure as developer tokens.
    EXPECT_TRUE(bvtest::Matches(text, R"(\r\n\[x00000001[0-9A-F]{8}\] \[\$1:[^\]]+\] \(\d+\) - \[\$1:)"))
        << text;
    // The throw site is named the same way on its address line.
    EXPECT_TRUE(bvtest::Matches(text, R"(\r\n  \$00000001[0-9A-F]{8} \[\$1:[^\]]+\] \(\d+\) - \[\$1:)"))
        << text;
    EXPECT_EQ(text.find("ThrowFromHandler"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2) == "\r\n", false);

    const std::string shown = bvtest::ReadTextFile(dialogs);
    EXPECT_EQ(bvtest::CountOccurrences(shown, "DIALOG continue=1\n"), 1);
    EXPECT_NE(shown.find("===== WIN-CALLSTACK ====="), std::string::npos);
}

TEST_F(ErrorReportProgram, DeveloperModeDecodesTheNames) {
    const std::string home = root + "/home";
    QDir().mkpath(QString::fromStdString(home + "/vurez"));
    bvtest::WriteFileBytes(home + "/vurez/tollav_qlog", "");
    bvtest::WriteFileBytes(home + "/vurez/tollav.ini", "waylbqzQD9=" + bvtest::MapPassword() + "\n");
    const auto run = Run("throw");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string text = bvtest::ReadTextFile(log);
    EXPECT_TRUE(bvtest::Matches(text, R"(\r\n  \$00000001[0-9A-F]{8} tests/diagnostics/report_program\.cpp \(\d+\) - )"
                         R"(\(anonymous namespace\)::ThrowFromHandler\r\n)"))
        << text;
    EXPECT_TRUE(bvtest::Matches(text, R"(\r\n\[x00000001[0-9A-F]{8}\] diagnostics/exception_reporter\.cpp \(\d+\) - TMyExcept::ShowException\r\n)"))
        << text;
    // Thread names too: the worker's class and text.
    EXPECT_NE(text.find("TReportTestWorker: alpha"), std::string::npos) << text;
    EXPECT_EQ(text.find("[$1:"), std::string::npos);
}

// The report program's line that holds the text ('' when none).
std::string SourceLineOf(const std::string& text) {
    std::istringstream in(
        bvtest::ReadTextFile(std::string(std::getenv("BV_TEST_SOURCE_DIR")) + "/diagnostics/report_program.cpp"));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line.find(text) != std::string::npos) return std::to_string(n);
    return {};
}

// Whether an address line of own code ("  $00000001" and 8 hexadecimal
// digits) ends with the text.
bool HasAddressLine(const std::string& report, const std::string& ending) {
    const std::string start = "\r\n  $00000001";
    for (std::size_t p = report.find(ending); p != std::string::npos; p = report.find(ending, p + 1)) {
        if (p < start.size() + 8 || report.compare(p - 8 - start.size(), start.size(), start) != 0) continue;
        if (report.find_first_not_of("0123456789ABCDEF", p - 8) == p) return true;
    }
    return false;
}

TEST_F(ErrorReportProgram, CodeOnAFunctionsFirstLineIsNamedAfterThatFunction) {
    const std::string home = root + "/home";
    QDir().mkpath(QString::fromStdString(home + "/vurez"));
    bvtest::WriteFileBytes(home + "/vurez/tollav_qlog", "");
    bvtest::WriteFileBytes(home + "/vurez/tollav.ini", "waylbqzQD9=" + bvtest::MapPassword() + "\n");
    const auto run = Run("firstline");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string text = bvtest::ReadTextFile(log);
    ASSERT_NE(text.find("Message: thrown on its only line\r\n"), std::string::npos) << text;

    // The throw site and its caller, on the exception's address lines.
    struct Case {
        const char* name;
        std::string line;
    };
    const Case cases[] = {
        {"ThrowOnItsOnlyLine", SourceLineOf("void ThrowOnItsOnlyLine(int n) {")},
        {"CallOnItsHeaderLine", SourceLineOf("void CallOnItsHeaderLine(int n) {")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.line.empty());
        const std::string frame =
            " tests/diagnostics/report_program.cpp (" + c.line + ") - (anonymous namespace)::" + c.name + "\r\n";
        EXPECT_TRUE(HasAddressLine(text, frame)) << text;
    }
}

TEST_F(ErrorReportProgram, SecondExceptionWhileTheDialogIsOpenIsDropped) {
    const auto run = Run("throw", {{"BV_TEST_SECOND", "1"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("continued dialogs=1"), std::string::npos) << run.out;
    EXPECT_EQ(bvtest::CountOccurrences(bvtest::ReadTextFile(log), "===== ERROR-LOG ====="), 1);
    EXPECT_EQ(bvtest::CountOccurrences(bvtest::ReadTextFile(dialogs), "DIALOG "), 1);
}

TEST_F(ErrorReportProgram, WorkerPassingItselfIsReportedOnTheMainThreadWithItsHeader) {
    const auto run = Run("worker");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("continued dialogs=1"), std::string::npos) << run.out;
    const std::string shown = bvtest::ReadTextFile(dialogs);
    EXPECT_TRUE(bvtest::Matches(shown, R"(\r\n\r\n-{50}\r\nException class: [^\r]*\r\nMessage: boom from an event handler\r\n-{50}\r\nThread \(#\d+\) \[\$2:)"))
        << shown;
    EXPECT_EQ(shown.find("Main Thread (#"), std::string::npos);
    EXPECT_TRUE(bvtest::Matches(shown, R"(#\d{8}: running\.{7}\*\*EXCEPTION\*\*\[\$2:)")) << shown;
}

TEST_F(ErrorReportProgram, SegfaultIsLoggedAndShownByANewInstance) {
    const auto run = Run("segfault");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ExpectShownByCrashReportInstance(run);
    EXPECT_NE(text.find("Exception class: Signal SIGSEGV\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(", fault address $0000000000000010\r\n"), std::string::npos) << text;
    // The faulting code address is the first address line, in own code.
    EXPECT_TRUE(bvtest::Matches(text, R"(Main Thread \(#\d+\) \r\n  \$00000001[0-9A-F]{8} \[\$1:)")) << text;
    EXPECT_NE(text.find("===== WIN-CALLSTACK ====="), std::string::npos);
}

// Another user holds the name of the private temp folder (it is refused as
// ever): the crash record goes to a spare folder of the crashed process's
// own, so a segfault is still logged and shown, and no spare folder is left.
TEST_F(ErrorReportProgram, SegfaultIsReportedWhenAnotherUserHoldsThePrivateTempFolder) {
    if (::getuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const std::string temp = root + "/tmp";
    const std::string taken = temp + "/tollav-" + std::to_string(::getuid());
    std::filesystem::create_directories(taken);
    ASSERT_EQ(::chmod(taken.c_str(), 0700), 0);
    ASSERT_EQ(::chown(taken.c_str(), 4242, 4242), 0);

    const auto run = Run("segfault");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ExpectShownByCrashReportInstance(run);
    EXPECT_EQ(text.rfind("===== ERROR-LOG =====\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Exception class: Signal SIGSEGV\r\n"), std::string::npos) << text;

    struct stat st {};
    ASSERT_EQ(::lstat(taken.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u) << "the other user's folder is left alone";
    EXPECT_TRUE(std::filesystem::is_empty(taken));
    std::vector<std::string> spares;
    for (const auto& entry : std::filesystem::directory_iterator(temp))
        if (entry.path().filename().string().rfind("tollav-" + std::to_string(::getuid()) + "-", 0) == 0)
            spares.push_back(entry.path());
    EXPECT_EQ(spares, std::vector<std::string>{});
}

// The fatal-signal handler needs a stack of its own on the worker whose
// stack has run out.
TEST_F(ErrorReportProgram, StackOverflowInAWorkerIsLoggedAndShownByANewInstance) {
    const auto run = Run("overflow");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ExpectShownByCrashReportInstance(run);
    EXPECT_NE(text.find("Exception class: Signal SIGSEGV\r\n"), std::string::npos) << text;
    // Reported on the worker, from its own code.
    EXPECT_TRUE(bvtest::Matches(text, R"(\r\nThread \(#\d+\) \[\$2:[^\]]+\]\r\n  \$00000001[0-9A-F]{8} \[\$1:)"))
        << text;
    EXPECT_EQ(text.find("Main Thread (#"), std::string::npos);
    EXPECT_NE(text.find("===== WIN-CALLSTACK ====="), std::string::npos);
}

TEST_F(ErrorReportProgram, SendingTheReportFromTheCrashReportInstanceDeletesTheErrorLog) {
    const auto run = Run("segfault", {{"BV_TEST_SEND", "1"}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ExpectShownByCrashReportInstance(run);
    EXPECT_FALSE(std::filesystem::exists(log)) << "the report has been handed over";
}

// A crash-report instance started with any other name than a file in the
// private temp folder shows nothing and deletes nothing; a file there that
// is no crash record is dropped unshown.
TEST_F(ErrorReportProgram, CrashReportSwitchTakesOnlyARecordInThePrivateTempFolder) {
    // A crash of a process that is not the instance's parent: reported
    // without call stacks.
    TCrashFacts facts;
    facts.processId = 1;
    facts.threadId = 1;
    facts.signal = SIGILL;
    facts.codeAddress = 0x100000010ULL;
    facts.showDialog = true;
    facts.logFile = log;
    const std::string recordFile = dir.File("record");
    const int fd = ::open(recordFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_TRUE(WriteCrashRecord(fd, facts));
    ::close(fd);
    const std::string record = bvtest::ReadTextFile(recordFile);
    const std::string temp = PrivateTemp();
    const std::string outside = dir.File("data/keep.txt");
    std::filesystem::create_directories(temp + "sub");
    struct Case {
        const char* what;
        std::string name;
        bool shown;
    };
    const Case cases[] = {
        {"a file outside", outside, false},
        {"a way out of the folder", temp + "../../../data/keep.txt", false},
        {"a file in a subfolder", temp + "sub/report", false},
        {"a link in the folder", temp + "link", false},
        {"a folder", temp + "sub", false},
        {"a relative name", "report", false},
        {"no crash record in the folder", temp + "old", false},
        {"a crash record in the folder", temp + "report", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bvtest::WriteFileBytes(outside, record);
        bvtest::WriteFileBytes(temp + "sub/report", record);
        bvtest::WriteFileBytes(temp + "report", record);
        bvtest::WriteFileBytes(temp + "old", "===== ERROR-LOG =====\r\nan old report file");
        std::filesystem::remove(temp + "link");
        std::filesystem::create_symlink(outside, temp + "link");
        std::filesystem::remove(dialogs);
        std::filesystem::remove(log);

        const auto run = bvtest::RunReportProgram(root, {"/crashreport=\"" + c.name + "\""},
                                                  {{"BV_TEST_DIALOG_FILE", dialogs}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(std::filesystem::exists(outside));
        EXPECT_TRUE(std::filesystem::exists(temp + "sub/report"));
        EXPECT_TRUE(std::filesystem::is_symlink(temp + "link"));
        EXPECT_NE(std::filesystem::exists(temp + "report"), c.shown) << "a shown record is deleted";
        EXPECT_NE(std::filesystem::exists(temp + "old"), c.name == temp + "old") << "so is a file of no use";
        if (c.shown) {
            const std::string shown = bvtest::ReadTextFile(dialogs);
            EXPECT_EQ(shown.rfind("DIALOG continue=0\n===== ERROR-LOG =====\r\n", 0), 0u) << shown;
            EXPECT_NE(shown.find("\r\nException class: Signal SIGILL\r\n"), std::string::npos) << shown;
            EXPECT_NE(shown.find("\r\nMain Thread (#1) \r\n  $0000000100000010"), std::string::npos) << shown;
            EXPECT_EQ(shown.find("WIN-CALLSTACK"), std::string::npos) << shown;
            // The log holds the same report (trimmed, as every log entry).
            const std::string logged = bvtest::ReadTextFile(log);
            EXPECT_FALSE(logged.empty());
            EXPECT_EQ(shown.substr(shown.find('\n') + 1, logged.size()), logged);
        } else {
            EXPECT_FALSE(std::filesystem::exists(dialogs));
            EXPECT_FALSE(std::filesystem::exists(log));
        }
    }
}

}  // namespace
