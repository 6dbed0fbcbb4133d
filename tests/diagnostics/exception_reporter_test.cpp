// The exception reporter in this process: exceptions from event handlers
// and worker threads, the veto, the re-entry guard, handled exceptions and
// the handler component. (This program never starts the call-stack mode,
// so reports here carry no call stacks.)

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "diagnostics/crash_dialog.h"
#include "diagnostics/exception_reporter.h"
#include "diagnostics/freeze_watchdog.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_thread.h"
#include "platform/answer_hook.h"
#include "support/test_support.h"

namespace {

// Sends exceptions through the process-wide reporter MyExcept and checks where each report ends
// up: in the dialog, in the log file or just in LastReport. The suite shares one application
// object, while each test gets its own log path and a dialog hook that collects the reports and
// answers Continue. Reports start from an event handler, a direct AppException call, a worker
// thread or LogHandledException. Since MyExcept outlives the tests, SetUp puts its settings back
// before each one.
class EReporterTestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Counts matches that do not overlap, as the search goes on behind the last match. sub must not be
// empty, or the position would never advance.
int Count(const std::string& s, const std::string& sub) {
    int n = 0;
    for (std::size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + sub.size())) ++n;
    return n;
}

// Throws and catches at once, so the returned facts come from a real exception raised on the
// calling thread.
TExceptionInfo Caught(const char* message) {
    try {
        throw EReporterTestError(message);
    } catch (...) {
        return CurrentExceptionInfo();
    }
}

class ExceptionReporter : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetAnswerHook([](const TMessageRequest&) { return IDOK; });
        MyTraceInit();
        // Static because QApplication keeps referring to argc and argv for as long as it exists.
        static int argc = 1;
        static char name[] = "exception_reporter_test";
        static char* argv[] = {name, nullptr};
        app_ = new TMyExceptApplication(argc, argv);
        // Comes before the first SetUp, which already uses MyExcept.
        EnsureMyExcept();
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    void SetUp() override {
        // A handler left by an earlier test would still refer to that test's local variables.
        MyExcept->OnException = {};
        MyExcept->SetLogFileName(log);
        MyExcept->ShowDialog = true;
        MyExcept->TerminateMode = false;
        MyExcept->LastReport.clear();
        // The hook captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        SetCrashDialogHook([this](const TCrashDialogRequest& r) {
            reports.push_back(r.report);
            dialogOnMainThread = CurrentTraceThreadId() == MainTraceThreadId();
            // Runs while the report is still in progress, which is how the tests below raise a
            // second exception in the middle of the first.
            if (onDialog) onDialog();
            return TCrashChoice::Continue;
        });
    }
    void TearDown() override {
        SetCrashDialogHook({});
        MyExcept->SetLogFileName("");
    }

    std::string LogText() const { return bvtest::ReadFileBytes(log); }
    bool LogExists() const { return QFile::exists(QString::fromStdString(log)); }

    static inline QApplication* app_ = nullptr;
    bvtest::TempDir dir;
    // Built from dir, which therefore has to be declared first.
    std::string log = dir.File("brokvine.err");
    std::vector<std::string> reports;
    bool dialogOnMainThread = false;
    std::function<void()> onDialog;
};

TEST_F(ExceptionReporter, EventHandlerExceptionIsReportedAndTheLoopGoesOn) {
    bool after = false;
    QTimer::singleShot(0, [] { throw EReporterTestError("from a handler"); });
    // Fires after the throwing timer, so it can set the flag only if the event loop survived the
    // exception. Its exit(0) is what makes exec return 0.
    QTimer::singleShot(30, [&] {
        after = true;
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(after);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Exception class: (anonymous namespace)::EReporterTestError\r\n"), std::string::npos);
    EXPECT_NE(reports[0].find("Message: from a handler\r\n"), std::string::npos);
    EXPECT_EQ(Count(LogText(), "===== ERROR-LOG ====="), 1);
    EXPECT_FALSE(MyExcept->InException);
}

TEST_F(ExceptionReporter, VetoKeepsTheReportOutOfLogDialogAndTerminateMode) {
    int asked = 0;
    MyExcept->OnException = [&](QObject* sender, std::string text, bool& handled) {
        ++asked;
        // The call passes no sender; the handler then gets the reporter itself.
        EXPECT_EQ(sender, MyExcept);
        EXPECT_NE(text.find("===== ERROR-LOG ====="), std::string::npos);
        handled = true;
    };
    const TExceptionInfo e = Caught("vetoed");
    MyExcept->AppException(nullptr, &e);
    EXPECT_FALSE(LogExists());
    // In terminate mode too: the veto is asked first, so we are still here.
    MyExcept->SetTerminateMode();
    // Terminate mode clears the log file name, so SetUp has to set both again for the next test.
    EXPECT_EQ(MyExcept->LogFileName(), "");
    MyExcept->AppException(nullptr, &e);
    // One question for each of the two AppException calls.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(LogExists());
}

class TThrowingWorker : public QThread {
public:
    explicit TThrowingWorker(bool passItself) : passItself_(passItself) {}
    // Written by the worker; the tests read it after wait() has returned.
    std::uint32_t tid = 0;

protected:
    void run() override {
        tid = CurrentTraceThreadId();
        const TExceptionInfo e = Caught("in a worker");
        // The sender decides what happens to a worker's report: with the thread itself it is shown
        // on the main thread, with null it is just kept in LastReport.
        MyExcept->AppException(passItself_ ? static_cast<QObject*>(this) : nullptr, &e);
    }

private:
    bool passItself_;
};

TEST_F(ExceptionReporter, WorkerPassingItselfIsShownOnTheMainThread) {
    TThrowingWorker worker(true);
    QEventLoop loop;
    // Connected before the start so that the end of even a very quick worker is not missed. The
    // quit is queued to this thread and takes effect once the loop runs.
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker.start();
    // The main thread has to process events here, since the dialog is to appear on it.
    loop.exec();
    worker.wait();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(dialogOnMainThread);
    EXPECT_NE(reports[0].find("\r\nThread (#" + std::to_string(worker.tid) + ") "), std::string::npos) << reports[0];
    EXPECT_EQ(Count(LogText(), "===== ERROR-LOG ====="), 1);
}

TEST_F(ExceptionReporter, WorkerWithAnotherSenderIsOnlyStored) {
    TThrowingWorker worker(false);
    worker.start();
    // No event loop is needed, as nothing is handed to the main thread.
    worker.wait();
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(LogExists());
    EXPECT_NE(MyExcept->LastReport.find("\r\nThread (#" + std::to_string(worker.tid) + ") "), std::string::npos);
}

TEST_F(ExceptionReporter, SecondExceptionWhileTheDialogIsOpenIsDropped) {
    // Tries both ways in: a direct call, and a timer whose exception comes out of the nested event
    // processing. If either got through, the hook would run again and add a second report.
    onDialog = [] {
        const TExceptionInfo again = Caught("while the dialog is open");
        MyExcept->AppException(nullptr, &again);
        QTimer::singleShot(0, [] { throw EReporterTestError("from a handler meanwhile"); });
        QCoreApplication::processEvents();
    };
    const TExceptionInfo e = Caught("first");
    MyExcept->AppException(nullptr, &e);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(Count(LogText(), "===== ERROR-LOG ====="), 1);
    EXPECT_EQ(LogText().find("meanwhile"), std::string::npos);
    // The next report after the dialog goes through again.
    onDialog = {};
    // The same facts can be reported again; what blocked the second report was the one in
    // progress, not its content.
    MyExcept->AppException(nullptr, &e);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(ExceptionReporter, TwoThreadsAtOnceGiveOneReport) {
    // While one report is in progress (the flag is taken), a worker's
    // report is dropped whatever its sender.
    onDialog = [] {
        // The main thread waits in join inside the hook, so the first report cannot finish before
        // the worker's attempt is over.
        std::thread([] {
            const TExceptionInfo e = Caught("concurrent");
            MyExcept->AppException(nullptr, &e);
        }).join();
    };
    const TExceptionInfo e = Caught("first");
    MyExcept->AppException(nullptr, &e);
    EXPECT_EQ(reports.size(), 1u);
    // A null sender would normally store the worker's report here, so its absence shows that it
    // was dropped and not merely left unshown.
    EXPECT_EQ(MyExcept->LastReport.find("concurrent"), std::string::npos);
}

TEST_F(ExceptionReporter, HandledExceptionGoesToTheLogOnly) {
    // Without exception facts nothing is written, not even the info text.
    LogHandledException(nullptr, "nothing");
    EXPECT_FALSE(LogExists());
    const TExceptionInfo e = Caught("caught by the caller");
    LogHandledException(&e, "while saving");
    const std::string text = LogText();
    EXPECT_EQ(text.rfind("*\r\n***** HANDLED EXCEPTION *****\r\n* Info: while saving\r\n*\r\n===== ERROR-LOG =====\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("Message: caught by the caller"), std::string::npos);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ExceptionReporter, HandlerOptionsHeartbeatAndForwarding) {
    QObject form;
    auto* handler = new TMyExceptHandler(&form);
    EXPECT_TRUE(handler->myTraceWindow());
    EXPECT_EQ(handler->KillFrozenExeSeconds(), 0);
    ASSERT_NE(handler->HeartbeatTimer(), nullptr);
    // The timer belongs to the form and not to the handler, so deleting the handler does not by
    // itself remove it.
    EXPECT_EQ(handler->HeartbeatTimer()->parent(), &form);
    EXPECT_FALSE(handler->HeartbeatTimer()->isActive());

    // A negative limit counts as 0, which means off: the timer stays idle and the shared timeout
    // is 0.
    handler->SetKillFrozenExeSeconds(-5);
    EXPECT_EQ(handler->KillFrozenExeSeconds(), 0);
    EXPECT_FALSE(handler->HeartbeatTimer()->isActive());
    EXPECT_EQ(FreezeTimeoutSeconds.load(), 0);
    handler->SetKillFrozenExeSeconds(3);
    EXPECT_TRUE(handler->HeartbeatTimer()->isActive());
    EXPECT_EQ(FreezeTimeoutSeconds.load(), 3);
    // Also keeps the watchdog from staying armed for the tests that follow.
    handler->SetKillFrozenExeSeconds(0);
    EXPECT_FALSE(handler->HeartbeatTimer()->isActive());
    EXPECT_EQ(FreezeTimeoutSeconds.load(), 0);

    handler->SetmyTraceWindow(false);
    EXPECT_FALSE(TraceWindowEnabled);
    handler->SetmyTraceWindow(true);

    handler->AutoContinue = true;
    // Loaded passes the handler's option on to the global flag, so AutoContinue is set before it.
    // The trace thread runs from here until the handler is deleted.
    handler->Loaded();
    EXPECT_TRUE(AutoContinueEnabled);
    EXPECT_TRUE(TraceThreadRunning());

    int forwarded = 0;
    // Set on the handler, yet called for a report made through MyExcept; its veto keeps the dialog
    // away.
    handler->OnException = [&](QObject*, std::string, bool& handled) {
        ++forwarded;
        handled = true;
    };
    const TExceptionInfo e = Caught("forwarded");
    MyExcept->AppException(nullptr, &e);
    EXPECT_EQ(forwarded, 1);
    EXPECT_TRUE(reports.empty());

    delete handler;
    EXPECT_FALSE(TraceThreadRunning());
    // Reset by hand so that the global flag does not carry over into other tests.
    AutoContinueEnabled = false;
    // The form's timer may outlive the handler; a report after it is gone
    // goes on as without a handler.
    MyExcept->AppException(nullptr, &e);
    EXPECT_EQ(forwarded, 1);
    EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
