/*
 * Shows the user an error report and returns whether to continue, restart or terminate. Each call
 * of ShowCrashDialog counts one crash, and the process-wide count decides what is offered: a plain
 * dialog, possibly with an automatic Continue, then a red warning, and finally no Continue at all.
 * On the GUI thread the TdlgMyExcept constructor does the counting and FormShow applies the
 * limits. Without a QApplication, or on another thread, no widget is made and AskInstead gets the
 * answer from a hook. The count, clock and hook live in one state guarded by one mutex.
 */
#include "diagnostics/crash_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <utility>

#include "diagnostics/exception_reporter.h"
#include "diagnostics/trace_desktop.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_process.h"
#include "diagnostics/trace_text.h"
#include "diagnostics/trace_thread.h"
#include "platform/answer_hook.h"

// Read when the dialog is shown and again on each timer tick, so clearing it holds back a Continue
// that is already counting down.
bool AutoContinueEnabled = false;
const char* const BugReportUrl = "https://www.tollav.com/support/";

namespace {

constexpr int kAutoContinueSeconds = 60;
constexpr int kCrashResetMinutes = 30;
// Crashes 1 and 2 may count down to Continue, 3 and 4 show the warning instead, and from 5 on
// Continue is disabled.
constexpr int kWarnFromCrash = 3;
constexpr int kNoContinueFromCrash = 5;
constexpr const char* kTraceViewerKey = "TraceViewer";

// The crash count of the process and the time of the last crash, with the
// clocks they are measured on (replaced by tests).
struct TCrashState {
    // Guards the members below. It is not recursive, so callbacks are copied out and called after
    // it is released.
    std::mutex lock;
    std::int32_t count = 0;
    TTraceDateTime lastCrash = 0;
    TCrashDialogClock clock;
    TCrashDialogHook hook;
};

TCrashState& Crashes() {
    static TCrashState state;
    return state;
}

TTraceDateTime CrashNow() {
    std::function<TTraceDateTime()> now;
    {
        std::lock_guard<std::mutex> guard(Crashes().lock);
        now = Crashes().clock.now;
    }
    return now ? now() : TraceNow();
}

TTraceTickSource CrashTicks() {
    std::lock_guard<std::mutex> guard(Crashes().lock);
    return Crashes().clock.ticks;
}

// Counts one crash; the count starts again 30 minutes after the last one.
std::int32_t CountCrash() {
    // Must come before the guard, as CrashNow takes the same lock.
    const TTraceDateTime now = CrashNow();
    TCrashState& s = Crashes();
    std::lock_guard<std::mutex> guard(s.lock);
    // A last crash of 0 means there was none. The gap to the previous crash counts, not the time
    // since the first: after 1799 seconds the count goes on, after 1800 it starts at 1 again.
    if (s.lastCrash != 0 && TraceSecondsBetween(now, s.lastCrash) / 60 >= kCrashResetMinutes) s.count = 0;
    s.lastCrash = now;
    return ++s.count;
}

std::string WarningText(std::int32_t count) {
    return "App crashed " + std::to_string(count) + " times, it's recommended to restart.";
}

std::string ProgramFileNameLower() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return AsciiLowerCase(exe.filename().string());
}

// Design pixels are 96-dpi values.
int Scaled(int value) { return value * ScreenPixelsPerInch() / 96; }

void SetLabelColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// The button images: 0 Continue, 1 Restart, 2 Terminate, 3 Send bug report,
// 4 Copy; the large image is the error sign.
QIcon ButtonImage(const QStyle* style, int index) {
    static const QStyle::StandardPixmap kImages[] = {
        QStyle::SP_MediaPlay, QStyle::SP_BrowserReload, QStyle::SP_BrowserStop,
        QStyle::SP_ArrowForward, QStyle::SP_FileDialogDetailedView,
    };
    // The index must be 0 to 4, as nothing checks it.
    return style->standardIcon(kImages[index]);
}

// The reporter's error log ('' without a reporter or a log).
std::string CrashDialogLogFileName() { return MyExcept != nullptr ? MyExcept->LogFileName() : std::string(); }

bool NobodyCanSeeDialogs() {
    // These Qt platforms put nothing on a screen, so exec() would wait for a click that cannot
    // come.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

TCrashChoice ChoiceFromAnswer(int answer, bool continueEnabled) {
    // Restart cannot come from a message answer. An OK while Continue is disabled means Terminate,
    // like each other answer.
    return answer == IDOK && continueEnabled ? TCrashChoice::Continue : TCrashChoice::Terminate;
}

// Where no dialog can be seen: the hook, else the platform's answer hook.
TCrashChoice AskInstead(const TCrashDialogRequest& request) {
    TCrashDialogHook hook;
    {
        std::lock_guard<std::mutex> guard(Crashes().lock);
        hook = Crashes().hook;
    }
    // The hook's choice is passed on as it is, so the hook has to heed request.continueEnabled
    // itself.
    if (hook) return hook(request);
    TMessageRequest message;
    message.caption = request.caption;
    message.text = request.notice.empty() ? request.report : request.notice + "\r\n\r\n" + request.report;
    message.kind = TMessageKind::Info;
    message.systemModal = true;
    return ChoiceFromAnswer(AskAnswerHook(message), request.continueEnabled);
}

}  // namespace

TCrashDialogHook SetCrashDialogHook(TCrashDialogHook hook) {
    std::lock_guard<std::mutex> guard(Crashes().lock);
    // Hands back the previous hook, so a caller can restore it afterwards.
    return std::exchange(Crashes().hook, std::move(hook));
}

void SetCrashDialogClock(TCrashDialogClock clock) {
    std::lock_guard<std::mutex> guard(Crashes().lock);
    Crashes().clock = std::move(clock);
}

std::int32_t CrashCount() {
    std::lock_guard<std::mutex> guard(Crashes().lock);
    return Crashes().count;
}

TTraceDateTime LastCrashTime() {
    std::lock_guard<std::mutex> guard(Crashes().lock);
    return Crashes().lastCrash;
}

void ResetCrashCount() {
    std::lock_guard<std::mutex> guard(Crashes().lock);
    Crashes().count = 0;
    Crashes().lastCrash = 0;
}

TCrashChoice ShowCrashDialog(const std::string& report, bool continueEnabled) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Qt widgets may be used only on the thread of the QApplication, while an error can be
    // reported from a worker thread or before the application exists.
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        TCrashDialogRequest request;
        request.caption = ProgramFileNameLower();
        request.report = report;
        // No dialog is built on this path, so the crash is counted here; on the other path the
        // constructor counts it.
        request.crashCount = CountCrash();
        request.continueEnabled = continueEnabled && request.crashCount < kNoContinueFromCrash;
        if (request.crashCount >= kNoContinueFromCrash)
            request.notice = "App crashed 5 times in 30 minutes, please restart.";
        else if (request.crashCount >= kWarnFromCrash)
            request.notice = WarningText(request.crashCount);
        return AskInstead(request);
    }

    TdlgMyExcept dialog;
    dialog.Memo1->setPlainText(QString::fromStdString(report));
    if (!continueEnabled) dialog.DisableContinue();
    bool hooked = false;
    {
        std::lock_guard<std::mutex> guard(Crashes().lock);
        hooked = static_cast<bool>(Crashes().hook);
    }
    if (hooked || NobodyCanSeeDialogs()) {
        // The dialog is never shown here, so no show event runs FormShow; without this call the
        // limit at 5 crashes and its text would be missing from the request.
        dialog.FormShow();
        TCrashDialogRequest request;
        request.caption = dialog.windowTitle().toStdString();
        request.report = report;
        request.continueEnabled = dialog.pbContinue->isEnabled();
        // Read before StopCountdown, which clears the label unless it holds a warning.
        request.notice = dialog.LabelContinueIn->text().toStdString();
        // CrashCount only reads; CountCrash would count the same crash twice.
        request.crashCount = CrashCount();
        dialog.StopCountdown();
        return AskInstead(request);
    }
    dialog.exec();
    return dialog.Choice();
}

TdlgMyExcept::TdlgMyExcept(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // At 120 dpi the width is 453 * 120 / 96 = 566; multiplying first keeps the fraction from
    // being lost before the division.
    setFixedSize(Scaled(453), Scaled(412));
    QStyle* st = style();

    Image1 = new QLabel(this);
    Image1->setGeometry(Scaled(16), Scaled(21), Scaled(32), Scaled(32));
    Label1 = new QLabel(QStringLiteral("An error happened in the application."), this);
    Label1->move(Scaled(64), Scaled(21));
    Label2 = new QLabel(QStringLiteral("Please send us the following error log."), this);
    Label2->move(Scaled(64), Scaled(48));

    pbSendMail = new QPushButton(QStringLiteral("Send bug report"), this);
    pbSendMail->setGeometry(Scaled(64), Scaled(80), Scaled(172), Scaled(30));
    QFont bold = pbSendMail->font();
    bold.setBold(true);
    pbSendMail->setFont(bold);
    pbSendMail->setDefault(true);
    pbSendMail->setIcon(ButtonImage(st, 3));

    std::string viewer = TraceIniLookup(TraceDeveloperIniFile(), kTraceViewerKey);
    // Shows the file name of the configured viewer, so "/usr/bin/kate" gives "kate".
    viewer = viewer.empty() ? std::string("Trace viewer") : std::filesystem::path(viewer).filename().string();
    pbViewLog = new QPushButton(QString::fromStdString(viewer), this);
    pbViewLog->setGeometry(Scaled(260), Scaled(83), Scaled(92), Scaled(25));

    pbCopy = new QPushButton(this);
    pbCopy->setGeometry(Scaled(401), Scaled(80), Scaled(31), Scaled(30));
    pbCopy->setIcon(ButtonImage(st, 4));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(Scaled(64), Scaled(120), Scaled(368), Scaled(222));
    Memo1->setFont(QFontDatabase::hasFamily(QStringLiteral("Consolas"))
                       ? QFont(QStringLiteral("Consolas"))
                       : QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets eventFilter see when the user enters the report, which ends the countdown.
    Memo1->installEventFilter(this);

    LabelContinueIn = new QLabel(this);
    LabelContinueIn->setGeometry(Scaled(65), Scaled(345), Scaled(368), Scaled(16));

    pbContinue = new QPushButton(QStringLiteral("Continue"), this);
    pbContinue->setGeometry(Scaled(64), Scaled(363), Scaled(116), Scaled(30));
    pbContinue->setIcon(ButtonImage(st, 0));
    // The Tab key passes over a button with click focus, here and at Terminate.
    pbContinue->setFocusPolicy(Qt::ClickFocus);
    // The caption begins with a line break, as the form was drawn.
    pbRestart = new QPushButton(QStringLiteral("\nRestart"), this);
    pbRestart->setGeometry(Scaled(190), Scaled(363), Scaled(115), Scaled(30));
    pbRestart->setIcon(ButtonImage(st, 1));
    pbTerminate = new QPushButton(QStringLiteral("Terminate"), this);
    pbTerminate->setGeometry(Scaled(316), Scaled(363), Scaled(116), Scaled(30));
    pbTerminate->setIcon(ButtonImage(st, 2));
    pbTerminate->setFocusPolicy(Qt::ClickFocus);
    // An auto-default button would take over the Enter key when focused; with this off, Enter
    // stays with Send bug report.
    for (QPushButton* b : {pbSendMail, pbViewLog, pbCopy, pbContinue, pbRestart, pbTerminate}) b->setAutoDefault(false);
    pbSendMail->setDefault(true);

    // Tab order: Send bug report, Continue, Restart, Terminate, report, Copy,
    // trace viewer.
    setTabOrder(pbSendMail, pbContinue);
    setTabOrder(pbContinue, pbRestart);
    setTabOrder(pbRestart, pbTerminate);
    setTabOrder(pbTerminate, Memo1);
    setTabOrder(Memo1, pbCopy);
    setTabOrder(pbCopy, pbViewLog);

    connect(pbSendMail, &QPushButton::clicked, this, [this] { pbSendMailClick(); });
    connect(pbViewLog, &QPushButton::clicked, this, [this] { pbViewLogClick(); });
    connect(pbCopy, &QPushButton::clicked, this, [this] { pbCopyClick(); });
    connect(pbContinue, &QPushButton::clicked, this, [this] { pbContinueClick(); });
    connect(pbRestart, &QPushButton::clicked, this, [this] { pbRestartClick(); });
    connect(pbTerminate, &QPushButton::clicked, this, [this] { pbTerminateClick(); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // Replaceable callbacks; the click handlers skip one that is empty.
    OnRestartSelf = [] { RestartSelf(); };
    OnTerminateSelf = [] { TraceTerminateSelf(); };

    // Uses the memo, the label and the viewer button, so it must follow their creation.
    FormCreate();
    Timer1->start();
}

TdlgMyExcept::~TdlgMyExcept() = default;

void TdlgMyExcept::FormCreate() {
    timeout_ = std::make_unique<TMyTraceUtils_Timeout>(CrashTicks());
    countdownRunning_ = false;
    setWindowTitle(QString::fromStdString(ProgramFileNameLower()));
    Memo1->clear();
    // Counted once per dialog, so constructing a TdlgMyExcept already raises the crash count.
    const std::int32_t count = CountCrash();
    LabelContinueIn->clear();
    SetLabelColour(LabelContinueIn, QColor(0, 0, 255));
    warning_ = count >= kWarnFromCrash;
    if (warning_) {
        SetLabelColour(LabelContinueIn, QColor(255, 0, 0));
        LabelContinueIn->setText(QString::fromStdString(WarningText(count)));
    }
    pbViewLog->setVisible(TraceDeveloperMode);
}

void TdlgMyExcept::DisableContinue() {
    // Remembered apart from the button, so that FormShow can apply it again.
    continueDisabled_ = true;
    pbContinue->setEnabled(false);
}

void TdlgMyExcept::FormShow() {
    // Both showEvent and ShowCrashDialog come here; a second run would restart the countdown.
    if (shown_) return;
    shown_ = true;
    int small = 16, large = 32;
    const int size = DpiIconSize(16);
    if (size == 24) {
        small = 24;
        large = 48;
    } else if (size == 32) {
        small = 32;
        large = 64;
    }
    for (QPushButton* b : {pbSendMail, pbCopy, pbContinue, pbRestart, pbTerminate}) b->setIconSize(QSize(small, small));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(large, large));
    Image1->resize(large, large);

    if (warning_) {
        if (CrashCount() >= kNoContinueFromCrash) {
            pbContinue->setEnabled(false);
            LabelContinueIn->setText(QStringLiteral("App crashed 5 times in 30 minutes, please restart."));
        }
    } else if (AutoContinueEnabled) {
        timeout_->Start(kAutoContinueSeconds);
        countdownRunning_ = true;
    }
    if (continueDisabled_) pbContinue->setEnabled(false);
    // The starting scroll position: Timer1Timer takes a difference from it as a sign that somebody
    // is reading and stops the countdown.
    memoVertPos_ = Memo1->verticalScrollBar()->value();
    memoHorzPos_ = Memo1->horizontalScrollBar()->value();
}

void TdlgMyExcept::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when the window is restored,
    // and must not move the dialog back.
    if (!event->spontaneous()) {
        if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
        // Keeps the first focus off the memo, whose FocusIn would end the countdown.
        pbSendMail->setFocus();
        FormShow();
    }
}

bool TdlgMyExcept::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1 && event->type() == QEvent::FocusIn) Memo1Enter();
    return QDialog::eventFilter(watched, event);
}

// Escape and closing the window arrive here in a QDialog. Going through the button gives them the
// same effect as Terminate, and the base reject() is not called, so the dialog does not close by
// itself.
void TdlgMyExcept::reject() { pbTerminate->click(); }

void TdlgMyExcept::StopCountdown() {
    // A warning is not part of the countdown and stays readable.
    if (!warning_) LabelContinueIn->clear();
    Timer1->stop();
    countdownRunning_ = false;
}

void TdlgMyExcept::Timer1Timer() {
    if (warning_) return;
    if (AutoContinueEnabled && countdownRunning_) {
        if (Memo1->verticalScrollBar()->value() == memoVertPos_ &&
            Memo1->horizontalScrollBar()->value() == memoHorzPos_) {
            if (timeout_->Expired()) {
                Timer1->stop();
                countdownRunning_ = false;
                // Runs pbContinueClick. On a disabled button click() does nothing, so with
                // Continue switched off the dialog stays open.
                pbContinue->click();
            } else {
                LabelContinueIn->setText(QStringLiteral("Automatically continue in %1 seconds").arg(timeout_->SecondsLeft()));
            }
        } else {
            // Scrolling ends the countdown for good, since nothing starts the timer again.
            Timer1->stop();
            countdownRunning_ = false;
            LabelContinueIn->clear();
        }
        return;
    }
    LabelContinueIn->clear();
}

void TdlgMyExcept::Memo1Enter() { StopCountdown(); }

void TdlgMyExcept::pbContinueClick() {
    StopCountdown();
    choice_ = TCrashChoice::Continue;
    accept();
}

void TdlgMyExcept::pbRestartClick() {
    StopCountdown();
    choice_ = TCrashChoice::Restart;
    // The dialog is not closed here: it stays open if the callback returns.
    if (OnRestartSelf) OnRestartSelf();
}

void TdlgMyExcept::pbTerminateClick() {
    StopCountdown();
    choice_ = TCrashChoice::Terminate;
    if (OnTerminateSelf) OnTerminateSelf();
}

bool TdlgMyExcept::CopyReportChecked() {
    const std::string text = TrimControls(Memo1->toPlainText().toStdString());
    TraceSetClipboardText(text);
    // Reading the clipboard back shows whether the copy worked. Both sides go through
    // TrimControls, so a difference that it removes does not count as a failure.
    if (TrimControls(TraceGetClipboardText()) != text) {
        TraceMessageBox("Error: Could not copy the bug report to the Clipboard!");
        return false;
    }
    return true;
}

void TdlgMyExcept::pbCopyClick() { CopyReportChecked(); }

void TdlgMyExcept::pbSendMailClick() {
    StopCountdown();
    // After a failed copy the error log is kept and no page is opened.
    if (!CopyReportChecked()) return;
    TraceMessageBox(
        "The bugreport has been copied to the Clipboard.\r\n\r\n"
        "Please use our ticket system to send the bug report and paste it with Ctrl+V into the contact form.\r\n\r\n"
        "Press OK to continue.");
    TraceOpenUrl(BugReportUrl);
    // The report has been handed over: the error log goes.
    const std::string log = CrashDialogLogFileName();
    if (!log.empty()) ::unlink(log.c_str());
}

void TdlgMyExcept::pbViewLogClick() {
    const std::string folder = TraceTempPath();
    if (folder.empty()) return;
    const std::string file = folder + TraceUniqueTimestamp();
    TraceWriteFileNoFollow(file, Memo1->toPlainText().toStdString());
    const std::string viewer = TraceIniLookup(TraceDeveloperIniFile(), kTraceViewerKey);
    // Without a configured viewer the report file is written and nothing opens.
    if (!viewer.empty()) TraceShellExecute(viewer, "/logfile=\"" + file + "\"", 1);
}
