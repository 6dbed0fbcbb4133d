/*
 * Turns an exception into a report text and takes it through veto, call stacks, log, terminate
 * mode and dialog. AppException, reached from notify or called directly, builds the text into
 * LastReport; ShowException does the rest, and a worker's report gets there through a blocking
 * queued call. InException is held for that whole span, so LastReport serves one report at a time.
 * LogHandledException is the shorter path for exceptions already caught. The form's handler passes
 * its options and its veto hook to the same global reporter.
 */
#include "diagnostics/exception_reporter.h"

#include <unistd.h>

#include <QThread>
#include <QTimer>

#include "diagnostics/call_stacks.h"
#include "diagnostics/crash_dialog.h"
#include "diagnostics/error_log.h"
#include "diagnostics/error_report.h"
#include "diagnostics/freeze_watchdog.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_log_text.h"
#include "diagnostics/trace_process.h"
#include "diagnostics/trace_text.h"
#include "diagnostics/trace_thread.h"
#include "platform/command_line.h"
#include "platform/path_exists.h"

TMyExcept* MyExcept = nullptr;

namespace {

// AppendCallStacks writes this text and ShowException searches for it to cut the stacks off again,
// so both must use the same constant.
const char* const kCallStackHeader = "===== WIN-CALLSTACK =====";

bool OnMainThread() { return CurrentTraceThreadId() == MainTraceThreadId(); }

// Clears the re-entry flag when the report is done, however it ends.
class TInExceptionGuard {
public:
    // Does not set the flag itself: build the guard only after winning the exchange, or its end
    // would release a flag that another report holds.
    explicit TInExceptionGuard(std::atomic<bool>& flag) : flag_(flag) {}
    ~TInExceptionGuard() { flag_.store(false); }
    TInExceptionGuard(const TInExceptionGuard&) = delete;
    TInExceptionGuard& operator=(const TInExceptionGuard&) = delete;

private:
    std::atomic<bool>& flag_;
};

}  // namespace

// ---------------------------------------------------------------- TMyExcept

TMyExcept::TMyExcept() {
    // The main thread keeps the process name as its system name (ps and top
    // show it); stack texts call it "MAIN THREAD".
    if (!MyWinCallstackCalled())
        TraceMessageBox("MyExcept: \"MyWinCallstack_Initialize\" not called in project file!");
}

TMyExcept::~TMyExcept() = default;

std::string TMyExcept::LogFileName() const {
    std::lock_guard<std::mutex> guard(fieldsLock_);
    return logFileName_;
}

std::string TMyExcept::ExtraInfo() const {
    std::lock_guard<std::mutex> guard(fieldsLock_);
    return extraInfo_;
}

void TMyExcept::SetExtraInfo(std::string_view text) {
    std::lock_guard<std::mutex> guard(fieldsLock_);
    extraInfo_ = std::string(text);
    // Updated under the same lock, so writers of the signal copy take turns and it follows
    // extraInfo_.
    signalExtraInfo_.Set(extraInfo_, false);
}

void TMyExcept::SetLogFileName(const std::string& name) {
    {
        std::lock_guard<std::mutex> guard(fieldsLock_);
        logFileName_ = name;
        signalLogFileName_.Set(logFileName_, true);
    }
    // Runs after the lock is released, so file work does not hold up threads that read the name.
    DeleteLogFileWhenOld(name);
}

void TMyExcept::SetTerminateMode() {
    SetLogFileName("");
    ShowDialog = false;
    TerminateMode = true;
}

void TMyExcept::AppendToLogFile() { AppendReportToLogFile(LogFileName(), LastReport); }

// The leading :: picks the free function; without it the method would call itself without end.
std::string TMyExcept::SymbolizeText(std::string_view text) { return ::SymbolizeText(text); }

// Gives the text back unchanged whenever a step fails: no debug file, no tool configured or no
// usable map. A map is cached in MapText after the first success; after a failure MapText stays
// empty, so the next report tries again.
std::string TMyExcept::DeveloperSymbolize(std::string_view text) {
    if (!TraceDeveloperMode) return std::string(text);
    if (MapText.empty()) {
        const std::string program = ProgramPath();
        if (program.empty() || !PathExists(program + ".dbg", TPathKind::Any)) return std::string(text);
        const std::string tool = TraceIniLookup(TraceDeveloperIniFile(), "MyMapExe");
        if (tool.empty()) return std::string(text);
        // For a program /opt/app the debug file is /opt/app.dbg and the map /opt/app.mymap. An old
        // map is removed before the tool runs, so that stale output is not taken for new.
        const std::string mapFile = program + ".mymap";
        ::unlink(mapFile.c_str());
        TraceRunAndWait(tool, "\"" + program + "\" /run /convert", 10, mapFile, 1);
        std::string mapText;
        TraceReadFile(mapFile, mapText);
        if (TrimControls(mapText).empty()) {
            ::unlink(mapFile.c_str());
            return std::string(text);
        }
        MapText = mapText;
    }
    return SymbolizeWithMapText(text, MapText);
}

void TMyExcept::AppException(QObject* Sender, const TExceptionInfo* E) {
    // Of two threads reporting at once only the first goes on; anything
    // raised while a report is handled (the dialog is open) is dropped.
    if (InException.exchange(true)) return;
    TInExceptionGuard guard(InException);
    LastReport = BuildErrorLog(E);
    // The main thread calls directly, because a blocking queued call to its own thread would
    // deadlock.
    if (OnMainThread()) {
        ShowException();
    } else if (qobject_cast<QThread*>(Sender) && QCoreApplication::instance()) {
        // The worker waits until the main thread has closed the dialog.
        QMetaObject::invokeMethod(
            this, [this] { ShowException(); }, Qt::BlockingQueuedConnection);
    }
}

void TMyExcept::ShowException() {
    if (OnException) {
        bool handled = false;
        // The hook sees the report before call stacks are added. handled starts as false, so a
        // hook that leaves it alone lets the report go on.
        OnException(this, LastReport, handled);
        if (handled) {
            TraceUtilsLog("***** HANDLED EXCEPTION *****\r\n" + LastReport);
            return;
        }
    }
    LastReport = AppendCallStacks(LastReport, GetAllThreadStacks());
    // Comes after the stacks are appended, so that their text is covered too.
    if (TraceDeveloperMode) LastReport = DeveloperSymbolize(LastReport);
    const std::string logFile = LogFileName();
    if (!logFile.empty() && LogFolderExists(logFile)) AppendToLogFile();
    // Without stacks there is no header: find returns npos and substr then takes the whole report.
    if (TraceDeveloperMode) TraceUtilsLog(LastReport.substr(0, LastReport.find(kCallStackHeader)));
    // The log is written before this point because the process may end here.
    if (TerminateMode) TraceTerminateSelf();
    if (ShowDialog) ShowCrashDialog(LastReport, true);
}

void EnsureMyExcept() {
    // The object belongs to the thread that makes this first call, and AppException's queued
    // reports run on that thread.
    if (!MyExcept) MyExcept = new TMyExcept();
}

void LogHandledException(const TExceptionInfo* E, std::string_view info) {
    if (!E) return;
    EnsureMyExcept();
    std::string text = "*\r\n***** HANDLED EXCEPTION *****\r\n";
    if (!info.empty()) text += "* Info: " + std::string(info) + "\r\n";
    text += "*\r\n" + BuildErrorLog(E);
    if (TraceDeveloperMode) text = MyExcept->DeveloperSymbolize(text);
    // LastReport belongs to a report in progress, if there is one.
    if (!MyExcept->InException.exchange(true)) {
        // Lives only inside this branch, so a lost exchange leaves the other report's flag set.
        TInExceptionGuard guard(MyExcept->InException);
        MyExcept->LastReport = text;
    }
    const std::string logFile = MyExcept->LogFileName();
    // Writes the local text, since LastReport may hold another report by now.
    if (!logFile.empty() && LogFolderExists(logFile)) AppendReportToLogFile(logFile, text);
    TraceUtilsLog(DecodeReportTokens(text));
}

std::string AppendCallStacks(std::string_view report, std::string_view stacks) {
    if (stacks.empty()) return std::string(report);
    return TrimControls(report) + "\r\n\r\n\r\n" + kCallStackHeader + "\r\n\r\n" +
           DecodeReportTokens(SymbolizeText(stacks));
}

// ---------------------------------------------------- TMyExceptApplication

TMyExceptApplication::TMyExceptApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TMyExceptApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Must be read inside the catch block, while the exception is still the current one.
        const TExceptionInfo info = CurrentExceptionInfo();
        EnsureMyExcept();
        MyExcept->AppException(receiver, &info);
    }
    // After an exception the event counts as not handled.
    return false;
}

// -------------------------------------------------------- TMyExceptHandler

TMyExceptHandler::TMyExceptHandler(QObject* owner) : QObject(owner), owner_(owner) {
    TraceWindowEnabled = true;
    // The form owns the timer; the tick needs nothing of the handler.
    heartbeatTimer_ = new QTimer(owner);
    // Only sets the interval; SetKillFrozenExeSeconds starts the timer once the limit is above 0.
    heartbeatTimer_->setInterval(1000);
    QObject::connect(heartbeatTimer_.data(), &QTimer::timeout, [] { TraceHeartbeat(); });
    EnsureMyExcept();
    // The hook stays in MyExcept after this handler is gone. The QPointer is null by then, the
    // hook does nothing and reports go on unvetoed.
    QPointer<TMyExceptHandler> self(this);
    MyExcept->OnException = [self](QObject* Sender, std::string spErrorLog, bool& bHandled) {
        if (self) self->ForwardException(Sender, std::move(spErrorLog), bHandled);
    };
}

TMyExceptHandler::~TMyExceptHandler() {
    StopTraceThread();
    // The owner may have deleted the timer already, in which case the QPointer is null.
    if (heartbeatTimer_) heartbeatTimer_->stop();
}

void TMyExceptHandler::Loaded() {
    StartTraceThread(owner_);
    // Copied once: a later change of AutoContinue has no effect until Loaded runs again.
    AutoContinueEnabled = AutoContinue;
}

void TMyExceptHandler::SetKillFrozenExeSeconds(std::int32_t value) {
    // Compares before negatives are clamped: with 30 stored, -5 passes, becomes 0, stops the timer
    // and sets the freeze timeout to 0.
    if (value == killFrozenExeSeconds_) return;
    if (value < 0) value = 0;
    killFrozenExeSeconds_ = value;
    if (heartbeatTimer_) {
        if (value > 0)
            heartbeatTimer_->start();
        else
            heartbeatTimer_->stop();
    }
    SetFreezeTimeout(value);
}

void TMyExceptHandler::SetmyTraceWindow(bool value) {
    myTraceWindow_ = value;
    TraceWindowEnabled = value;
}

void TMyExceptHandler::HeartbeatTick() { TraceHeartbeat(); }

void TMyExceptHandler::ForwardException(QObject* Sender, std::string spErrorLog, bool& bHandled) {
    // With no hook set, bHandled keeps the caller's value, which is false when ShowException asks.
    if (OnException) OnException(Sender, std::move(spErrorLog), bHandled);
}
