// A small program with the diagnostics' whole start sequence, for the tests
// that need a real second process: call stacks taken by a second instance,
// error reports in the rolling log, the crash dialog (answered through its
// hook) and fatal signals.
//
// Usage: report_program <mode>; the environment names the files:
//   BV_TEST_LOG_FILE     the error log
//   BV_TEST_DIALOG_FILE  every crash dialog request is appended here
//   BV_TEST_SECOND=1     the dialog hook raises a second exception
//   BV_TEST_SEND=1       the dialog hook presses "Send bug report" first
//   BV_TEST_EXTRA        the reporter's extra information
//   BV_TEST_STUCK_LOG    lockedcrash: a named pipe nobody opens
// Modes: idle (prints "ready", runs until killed or 60 s), throw, firstline
// (throws from code on first lines), worker, segfault, overflow (the worker
// overflows its stack), lockedcrash (a segfault while other threads hold the
// error log's lock and the trace lock), heapcrash (the C library finds the
// heap corrupted and aborts). The crash modes print "crashing" right before
// they crash.

#include <sys/syscall.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "diagnostics/crash_dialog.h"
#include "diagnostics/error_log.h"
#include "diagnostics/exception_reporter.h"
#include "diagnostics/reporter_startup.h"
#include "diagnostics/system_info.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/traced_thread.h"
#include "platform/answer_hook.h"
#include "platform/command_line.h"

// Takes the bug-report page instead of a browser.
class TUrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void Open(const QUrl&) {}
};

namespace {

class EReportTestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::atomic<int> g_dialogs{0};

void AppendToFile(const char* env, const std::string& text) {
    const char* name = std::getenv(env);
    if (!name || !*name) return;
    if (FILE* f = std::fopen(name, "ab")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

__attribute__((noinline)) void ThrowFromHandler() {
    throw EReportTestError("boom from an event handler");
}

// Code on a function's first line: a function on one line, and a call on
// the header line of a longer one. Their report names each after itself.
volatile int g_firstLineSink = 0;
// clang-format off
__attribute__((noinline)) void ThrowOnItsOnlyLine(int n) { if (n > 0) throw EReportTestError("thrown on its only line"); }

__attribute__((noinline)) void CallOnItsHeaderLine(int n) { ThrowOnItsOnlyLine(n);
    g_firstLineSink = n;
}
// clang-format on

// An address in the never-mapped first page: a real fault that the
// sanitizers' own checks (null pointers) do not catch first.
__attribute__((noinline)) void WriteToBadAddress() {
    volatile int* volatile p = reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(16));
    *p = 42;
}

// Claims a smaller size for a heap block than it has and puts a "next
// block" inside it that says the block is not in use; freeing it makes the
// C library fail its check while it holds the heap's lock (the program has
// more than one thread), and abort. Not for sanitizer builds: their heap
// is another one, and they catch the write themselves.
__attribute__((noinline)) void CorruptTheHeap() {
    // Volatile: the compiler must neither drop the block nor the writes.
    volatile std::size_t* volatile block = static_cast<volatile std::size_t*>(std::malloc(0x500));
    // A size beyond the per-thread caches; the block before counts as used.
    constexpr std::size_t kClaimed = 0x420;
    block[-1] = kClaimed | 1;
    // The header of the "next block": a size, and the block before it free.
    block[(kClaimed - sizeof(std::size_t)) / sizeof(std::size_t)] = 0x20;
    std::free(const_cast<std::size_t*>(block));
}

// The system call a thread of this process is blocked in (-1 when running
// or unknown).
long BlockedSystemCall(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return in >> number ? number : -1;
}

// Two threads that hold the diagnostics' locks for good: one waits inside
// the error log's lock for a reader of a named pipe that never comes, the
// other holds the trace lock. Returns once both hold theirs.
void HoldTheDiagnosticsLocks() {
    const char* stuckLog = std::getenv("BV_TEST_STUCK_LOG");
    std::atomic<pid_t> logThread{0};
    std::thread([&logThread, log = std::string(stuckLog ? stuckLog : "")] {
        logThread = static_cast<pid_t>(CurrentTraceThreadId());
        AppendReportToLogFile(log, "===== ERROR-LOG =====\r\nnever written");
    }).detach();
    while (logThread == 0 || BlockedSystemCall(logThread) != SYS_openat) QThread::msleep(5);
    std::atomic<bool> traceLocked{false};
    std::thread([&traceLocked] {
        std::lock_guard<std::recursive_mutex> guard(TraceLock());
        traceLocked = true;
        for (;;) ::pause();
    }).detach();
    while (!traceLocked) QThread::msleep(5);
}

void SayCrashing() {
    std::printf("crashing\n");
    std::fflush(stdout);
}

// Never returns: each level keeps a frame of its own on the stack (the
// depth test only tells the compiler that it could end).
__attribute__((noinline)) int RecurseDeeply(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == -1) return frame[0];
    return RecurseDeeply(depth + 1) + frame[0];
}

// One traced, named worker that sleeps until told to stop; in "worker" mode
// it throws and reports with itself as Sender, in "overflow" mode it
// overflows its stack.
class TReportTestWorker : public QThread, public TTracedThread {
public:
    explicit TReportTestWorker(std::string mode) : mode_(std::move(mode)) {}
    std::string ClassName() const override { return "TReportTestWorker"; }
    std::atomic<bool> stop{false};
    std::atomic<bool> named{false};

protected:
    void run() override {
        TraceThreadEnter(this);
        TraceThreadSetName(this, "alpha");
        named = true;
        if (mode_ == "overflow") RecurseDeeply(0);
        if (mode_ == "worker") {
            try {
                ThrowFromHandler();
            } catch (...) {
                const TExceptionInfo info = CurrentExceptionInfo();
                MyExcept->AppException(this, &info);
            }
        }
        while (!stop) QThread::msleep(20);
        TraceThreadLeave();
    }

private:
    std::string mode_;
};

// "Send bug report" on a dialog with the report, its boxes answered.
void SendReport(const std::string& report) {
    const TAnswerHook previous = SetAnswerHook([](const TMessageRequest&) { return IDOK; });
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    TdlgMyExcept dialog;
    dialog.Memo1->setPlainText(QString::fromStdString(report));
    dialog.pbSendMail->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    SetAnswerHook(previous);
}

TCrashChoice AnswerDialog(const TCrashDialogRequest& request) {
    ++g_dialogs;
    if (std::getenv("BV_TEST_SEND")) SendReport(request.report);
    AppendToFile("BV_TEST_DIALOG_FILE", std::string("DIALOG continue=") + (request.continueEnabled ? "1" : "0") +
                                            "\n" + request.report + "\n=====END=====\n");
    if (g_dialogs == 1 && std::getenv("BV_TEST_SECOND")) {
        // Raised while the dialog is open: must be dropped.
        QTimer::singleShot(0, [] { ThrowFromHandler(); });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    return TCrashChoice::Continue;
}

}  // namespace

int main(int argc, char** argv) {
    SetProcessCommandLine(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    InitTraceDeveloperMode();
    InitSystemInfo();
    MyTraceInit();
    SetCrashDialogHook(AnswerDialog);
    StartExceptionReporter(argc, argv);

    TMyExceptApplication app(argc, argv);
    if (const char* log = std::getenv("BV_TEST_LOG_FILE")) MyExcept->SetLogFileName(log);
    if (const char* extra = std::getenv("BV_TEST_EXTRA")) MyExcept->SetExtraInfo(extra);
    // The mode is the first argument that is not a switch.
    std::string mode = "idle";
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '/') {
            mode = argv[i];
            break;
        }

    TReportTestWorker worker(mode);
    worker.start();
    while (!worker.named) QThread::msleep(5);

    int rc = 0;
    if (mode == "idle") {
        std::printf("ready\n");
        std::fflush(stdout);
        QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(0); });
    } else if (mode == "throw") {
        QTimer::singleShot(0, &app, [] { ThrowFromHandler(); });
        // Runs only when the event loop goes on after the report.
        QTimer::singleShot(200, &app, [] {
            std::printf("continued dialogs=%d\n", g_dialogs.load());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    } else if (mode == "worker") {
        // The worker's report reaches the main thread when the worker gets
        // to it, which a busy machine may delay: the loop goes on until it
        // has been shown (then a little longer, for a second one that must
        // not come), or a minute at most.
        QElapsedTimer waited;
        waited.start();
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [waited, shownAt = qint64(-1)]() mutable {
            if (shownAt < 0 && g_dialogs.load() > 0) shownAt = waited.elapsed();
            if (shownAt < 0 ? waited.elapsed() < 60000 : waited.elapsed() < shownAt + 200) return;
            std::printf("continued dialogs=%d\n", g_dialogs.load());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        poll->start(20);
    } else if (mode == "firstline") {
        QTimer::singleShot(0, &app, [] { CallOnItsHeaderLine(1); });
        QTimer::singleShot(200, &app, [] { QCoreApplication::exit(0); });
    } else if (mode == "segfault") {
        QTimer::singleShot(0, &app, [] { WriteToBadAddress(); });
        QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); });
    } else if (mode == "lockedcrash") {
        HoldTheDiagnosticsLocks();
        QTimer::singleShot(0, &app, [] {
            SayCrashing();
            WriteToBadAddress();
        });
        QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); });
    } else if (mode == "heapcrash") {
        QTimer::singleShot(0, &app, [] {
            SayCrashing();
            CorruptTheHeap();
        });
        QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); });
    } else if (mode == "overflow") {
        QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); });
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        rc = 2;
    }
    if (rc == 0) rc = QCoreApplication::exec();
    worker.stop = true;
    worker.wait();
    return rc;
}

#include "report_program.moc"
