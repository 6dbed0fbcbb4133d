#pragma once
// The process-wide exception reporter without its user interface parts: the
// reporter MyExcept and the hand-over of an exception to it. Code that
// shows no windows (the engine's worker threads) reports through this
// header; the application object and the form's handler component are in
// exception_reporter.h.
//
// Every exception that reaches the reporter becomes an error report: the
// report text with the call stacks of all threads goes to the top of the
// rolling error log and into the crash dialog. A worker thread catches in
// its run() and calls MyExcept->AppException with itself (its QThread) as
// Sender, which hands the report to the main thread and waits there until
// the dialog is closed.

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "diagnostics/exception_capture.h"
#include "diagnostics/signal_safe_text.h"

// The application's veto: bHandled true keeps the report out of the log,
// the terminate mode and the crash dialog.
using TMyExceptionEvent = std::function<void(QObject* Sender, std::string spErrorLog, bool& bHandled)>;

class TMyExcept : public QObject {
    Q_OBJECT
public:
    TMyExcept();
    ~TMyExcept() override;

    // Path of the error log; '' = no log.
    std::string LogFileName() const;
    TMyExceptionEvent OnException;
    // The text of the report being handled (the last one).
    std::string LastReport;
    // Set while one exception is being reported; taken by atomic exchange,
    // so of two threads reporting at once only one goes on.
    std::atomic<bool> InException{false};
    // Developer mode: the cached text of the outside map tool's output.
    std::string MapText;
    // Read also by the fatal-signal handler, on any thread.
    std::atomic<bool> ShowDialog{true};
    std::atomic<bool> TerminateMode{false};
    // Extra text appended to the system information of every report.
    std::string ExtraInfo() const;
    void SetExtraInfo(std::string_view text);

    // The application's exception event; worker threads call it with
    // themselves as Sender.
    void AppException(QObject* Sender, const TExceptionInfo* E);
    // The main-thread part: veto, call stacks, log, terminate mode, dialog.
    void ShowException();
    // Stores the name; a file of that name more than 7 whole days old is
    // deleted at once.
    void SetLogFileName(const std::string& name);
    // No log, no dialog: the next unvetoed exception ends the process.
    void SetTerminateMode();
    // Puts LastReport at the top of the log file (at most 5 reports).
    void AppendToLogFile();

    // The log's name and the extra information for the fatal-signal
    // handler: read without a lock or an allocation (see TSignalSafeText).
    std::string_view SignalSafeLogFileName() const { return signalLogFileName_.Get(); }
    std::string_view SignalSafeExtraInfo() const { return signalExtraInfo_.Get(); }

    // The report builders, also reachable as reporter methods.
    static std::string SymbolizeText(std::string_view text);
    std::string DeveloperSymbolize(std::string_view text);

private:
    mutable std::mutex fieldsLock_;
    std::string logFileName_;
    std::string extraInfo_;
    TSignalSafeText<4096> signalLogFileName_;
    TSignalSafeText<4096> signalExtraInfo_;
};

// The global reporter (none until EnsureMyExcept).
extern TMyExcept* MyExcept;
// Creates MyExcept unless it exists. Gives the main thread its name and, when
// the call-stack mode was not initialised first, says so in a box.
void EnsureMyExcept();

// For an exception the caller has caught itself: "*" lines, the report
// without call stacks, into the log; no dialog, no terminate.
void LogHandledException(const TExceptionInfo* E, std::string_view info);

// A report with the call stacks of all threads appended under
// "===== WIN-CALLSTACK =====", their addresses named; unchanged when there
// are no stacks.
std::string AppendCallStacks(std::string_view report, std::string_view stacks);
