#pragma once
// The crash dialog TdlgMyExcept: shows an error report and lets the user
// copy it, hand it to the bug-report page, continue, restart or end the
// program. It counts crashes within the process (a crash 30 minutes or more
// after the previous one counts as the first again), warns from the third
// and refuses Continue from the fifth, and with AutoContinueEnabled presses
// Continue itself after 60 seconds unless the user scrolls or focuses the
// report.
//
// Callers use ShowCrashDialog. Tests and the offscreen platform answer it
// through the crash-dialog hook (or, without one on a platform nobody can
// see, through the platform's answer hook).

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "diagnostics/trace_time.h"
#include "diagnostics/trace_timeout.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// Copy of the exception handler's AutoContinue option (initially false).
// Written and read on the main thread.
extern bool AutoContinueEnabled;

// The maker's bug-report page, opened after "Send bug report".
extern const char* const BugReportUrl;

enum class TCrashChoice { Continue, Restart, Terminate };

// What a hook sees: the dialog as it would be shown.
struct TCrashDialogRequest {
    std::string caption;      // program file name in lower case
    std::string report;       // the memo's text
    bool continueEnabled = true;
    std::string notice;       // LabelContinueIn's text after FormShow
    std::int32_t crashCount = 0;
};
using TCrashDialogHook = std::function<TCrashChoice(const TCrashDialogRequest&)>;
// Replaces the hook; returns the previous one. Empty = show the dialog.
TCrashDialogHook SetCrashDialogHook(TCrashDialogHook hook);

// The clocks of the crash count and the countdown; empty members restore
// the real ones (TraceNow, TraceTickCount64).
struct TCrashDialogClock {
    std::function<TTraceDateTime()> now;
    TTraceTickSource ticks;
};
void SetCrashDialogClock(TCrashDialogClock clock);
// The crash count of this process and the time of the last crash.
std::int32_t CrashCount();
TTraceDateTime LastCrashTime();
// Forgets all crashes (tests).
void ResetCrashCount();

// Main thread. Shows the dialog modally for the report; `continueEnabled`
// false disables Continue (the report of a process that has already ended).
// Returns Continue when the dialog closed through Continue (button or
// auto-continue). Restart and Terminate clicked in the dialog end the
// process (restart, or exit code 0) and do not return. A hook's answer is
// returned as it is and nothing is carried out; so is the answer of the
// platform's answer hook where no dialog can be seen (no application object,
// or the offscreen platform): IDOK means Continue (Terminate when Continue is
// disabled), any other answer Terminate. Every path counts the crash.
TCrashChoice ShowCrashDialog(const std::string& report, bool continueEnabled = true);

class TdlgMyExcept : public QDialog {
    Q_OBJECT
public:
    explicit TdlgMyExcept(QWidget* parent = nullptr);
    ~TdlgMyExcept() override;

    // Disables Continue for good (before the dialog is shown).
    void DisableContinue();
    // The choice that closed the dialog (Continue until another one).
    TCrashChoice Choice() const { return choice_; }
    bool CountdownRunning() const { return countdownRunning_; }
    bool WarningShown() const { return warning_; }

    // What Restart and Terminate do (RestartSelf and TraceTerminateSelf
    // unless a test replaces them).
    std::function<void()> OnRestartSelf;
    std::function<void()> OnTerminateSelf;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* pbSendMail = nullptr;
    QPushButton* pbViewLog = nullptr;
    QPushButton* pbCopy = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* LabelContinueIn = nullptr;
    QPushButton* pbContinue = nullptr;
    QPushButton* pbRestart = nullptr;
    QPushButton* pbTerminate = nullptr;
    QTimer* Timer1 = nullptr;

    void FormCreate();
    void FormShow();
    void Memo1Enter();
    void pbContinueClick();
    void pbCopyClick();
    void pbRestartClick();
    void pbSendMailClick();
    void pbTerminateClick();
    void pbViewLogClick();
    void Timer1Timer();
    void StopCountdown();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape presses the cancel button, Terminate.
    void reject() override;

private:
    // Copies the memo's trimmed text to the clipboard and reads it back;
    // shows the error box and answers false on a mismatch.
    bool CopyReportChecked();

    bool countdownRunning_ = false;
    bool warning_ = false;
    int memoVertPos_ = 0;
    int memoHorzPos_ = 0;
    std::unique_ptr<TMyTraceUtils_Timeout> timeout_;
    bool continueDisabled_ = false;
    bool shown_ = false;
    TCrashChoice choice_ = TCrashChoice::Continue;
};
