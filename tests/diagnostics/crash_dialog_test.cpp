// The crash dialog: crash counting with its warnings, the auto-continue
// countdown and what stops it, the copy and send buttons, and the entry
// point with its answer hooks. Real widgets on the offscreen platform, with
// the dialog's clocks stepped by the tests.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/crash_dialog.h"
#include "diagnostics/exception_reporter.h"
#include "platform/answer_hook.h"
#include "support/test_support.h"

// Takes the place of a browser. QDesktopServices calls the slot by its name through Qt's
// meta-object system, which is why the class needs Q_OBJECT and the .moc include at the end.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};

namespace {

// Made on first use and kept until the process ends. QApplication holds on to argc and argv
// instead of copying them, so both are static as well.
QApplication& App() {
    static int argc = 1;
    static char name[] = "crash_dialog_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The dialog's date clock counts in days, so a minute is 1/1440 of one and a second 1/86400.
constexpr double kMinute = 1.0 / 1440.0;

std::string LabelText(const TdlgMyExcept& d) { return d.LabelContinueIn->text().toStdString(); }

// 300 long lines, more than the memo can show at once, so that there is something to scroll.
std::string LongReport() {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "Line " + std::to_string(i) + " of the report with quite a long tail to scroll sideways\n";
    return text;
}

class CrashDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The crash count outlives the dialogs and is shared by the tests, so it is reset both
        // before and after each one.
        ResetCrashCount();
        // Two separate clocks: now_ is in days and decides whether crashes belong together, ticks_
        // is in milliseconds and drives the countdown. Both stand still until a test moves them.
        now_ = 45000.5;
        ticks_ = 1000000;
        // The lambdas read the members anew at each call, so a test steps time just by adding to
        // them. They capture this, hence the reset in TearDown before the fixture goes away.
        SetCrashDialogClock({[this] { return now_; }, [this] { return ticks_; }});
        AutoContinueEnabled = false;
        // Message boxes are answered with OK at once and their texts kept, so no test waits for a
        // user.
        previousAnswer_ = SetAnswerHook([this](const TMessageRequest& r) {
            boxes_.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        SetAnswerHook(previousAnswer_);
        SetCrashDialogHook({});
        SetCrashDialogClock({});
        AutoContinueEnabled = false;
        ResetCrashCount();
    }

    // A dialog whose Restart and Terminate only record that they ran.
    std::unique_ptr<TdlgMyExcept> NewDialog(const std::string& report = "Report text") {
        // Making the dialog already counts as a crash; showing it is not needed. A test that wants
        // the countdown sets AutoContinueEnabled before this call.
        auto d = std::make_unique<TdlgMyExcept>();
        d->OnRestartSelf = [this] { ++restarts_; };
        d->OnTerminateSelf = [this] { ++terminates_; };
        d->Memo1->setPlainText(QString::fromStdString(report));
        return d;
    }

    TTraceDateTime now_ = 0;
    std::uint64_t ticks_ = 0;
    std::vector<std::string> boxes_;
    int restarts_ = 0;
    int terminates_ = 0;
    TAnswerHook previousAnswer_;
};

TEST_F(CrashDialogTest, WarnsFromTheThirdCrashAndRefusesContinueFromTheFifth) {
    AutoContinueEnabled = true;
    struct Expect {
        int crash;
        std::string label;
        bool continueEnabled;
        bool countdown;
    };
    // The sixth crash comes 25 minutes after the first and 5 after the fifth. CrashCount goes on
    // to 6, while the label stays at 5 times. From the third crash on no countdown runs, although
    // auto-continue is switched on.
    const std::vector<Expect> table = {
        {1, "", true, true},
        {2, "", true, true},
        {3, "App crashed 3 times, it's recommended to restart.", true, false},
        {4, "App crashed 4 times, it's recommended to restart.", true, false},
        {5, "App crashed 5 times in 30 minutes, please restart.", false, false},
        {6, "App crashed 5 times in 30 minutes, please restart.", false, false},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.crash);
        now_ += 5 * kMinute;  // each crash five minutes after the previous one
        auto d = NewDialog();
        d->show();
        EXPECT_EQ(CrashCount(), e.crash);
        EXPECT_EQ(LabelText(*d), e.label);
        EXPECT_EQ(d->pbContinue->isEnabled(), e.continueEnabled);
        EXPECT_EQ(d->CountdownRunning(), e.countdown);
        EXPECT_EQ(d->WarningShown(), e.crash >= 3);
        if (e.crash >= 3) {
            // Red marks the warning; the countdown uses the same label in blue.
            EXPECT_EQ(d->LabelContinueIn->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            // The timer leaves the warning standing.
            d->Timer1Timer();
            EXPECT_EQ(LabelText(*d), e.label);
        }
    }
}

TEST_F(CrashDialogTest, OtherButtonsStillWorkAfterTheFifthCrash) {
    // These four dialogs are destroyed at once, unseen, yet they raise the count to 4, so the next
    // one is the fifth crash.
    for (int i = 0; i < 4; ++i) NewDialog();
    auto d = NewDialog();
    d->show();
    ASSERT_FALSE(d->pbContinue->isEnabled());
    d->pbContinue->click();
    EXPECT_TRUE(d->isVisible()) << "a disabled Continue does not close the dialog";
    d->pbRestart->click();
    EXPECT_EQ(restarts_, 1);
    EXPECT_EQ(d->Choice(), TCrashChoice::Restart);
    d->pbTerminate->click();
    EXPECT_EQ(terminates_, 1);
    d->pbCopy->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Report text");
}

TEST_F(CrashDialogTest, CountStartsAgainThirtyMinutesAfterTheLastCrash) {
    NewDialog();
    NewDialog();
    // 29 minutes and 59 seconds, the last second still inside the limit.
    now_ += 29 * kMinute + 59.0 / 86400.0;
    NewDialog();
    EXPECT_EQ(CrashCount(), 3) << "29:59 after the last crash still counts on";
    // The half hour is measured from the latest crash, not from the first: the third crash, almost
    // 30 minutes after the others, began a new wait. A gap of 30 minutes is already enough to
    // start again at 1.
    now_ += 30 * kMinute;
    auto d = NewDialog();
    d->show();
    EXPECT_EQ(CrashCount(), 1);
    EXPECT_FALSE(d->WarningShown());
    EXPECT_EQ(LabelText(*d), "");
}

TEST_F(CrashDialogTest, ContinuesByItselfAfterSixtySeconds) {
    AutoContinueEnabled = true;
    auto d = NewDialog();
    d->show();
    ASSERT_TRUE(d->CountdownRunning());
    EXPECT_EQ(d->LabelContinueIn->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    d->Timer1Timer();
    EXPECT_EQ(LabelText(*d), "Automatically continue in 60 seconds");
    // 60000 - 59500 leaves 500 ms. The label drops the fraction and shows 0, but the dialog must
    // stay open until the time has really run out.
    ticks_ += 59500;
    d->Timer1Timer();
    EXPECT_EQ(LabelText(*d), "Automatically continue in 0 seconds");
    EXPECT_TRUE(d->isVisible());
    d->hide();

    // Through the real timer and a modal loop: once the time is up, the
    // dialog closes as if Continue was pressed.
    ticks_ += 1000;
    bool timedOut = false;
    // Ends the modal loop after ten real seconds, so that a countdown that fails to close the
    // dialog gives a failed test and not a hanging one. With the dialog as context, the call is
    // dropped once the dialog is gone.
    QTimer::singleShot(10000, d.get(), [&] {
        timedOut = true;
        d->done(-1);
    });
    // 60500 ms have now passed since the first show. The test's clock stands still inside exec(),
    // so this works only if showing the dialog again does not start the countdown afresh.
    const int result = d->exec();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(d->Choice(), TCrashChoice::Continue);
    EXPECT_FALSE(d->CountdownRunning());
    EXPECT_FALSE(d->Timer1->isActive());
}

TEST_F(CrashDialogTest, NoCountdownWithoutAutoContinue) {
    auto d = NewDialog();
    d->show();
    // Twice the length of a countdown, so one running unnoticed would have closed the dialog.
    ticks_ += 120000;
    d->Timer1Timer();
    EXPECT_FALSE(d->CountdownRunning());
    EXPECT_EQ(LabelText(*d), "");
    EXPECT_TRUE(d->isVisible());
}

TEST_F(CrashDialogTest, ScrollingTheReportStopsTheCountdown) {
    AutoContinueEnabled = true;
    auto d = NewDialog(LongReport());
    d->show();
    d->Timer1Timer();
    ASSERT_EQ(LabelText(*d), "Automatically continue in 60 seconds");
    // With nothing to scroll, the wheel would move nothing and the test would prove nothing.
    ASSERT_GT(d->Memo1->verticalScrollBar()->maximum(), 0);

    QWidget* viewport = d->Memo1->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // An angle delta of -120 is one wheel notch towards the user, which scrolls down.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    ASSERT_GT(d->Memo1->verticalScrollBar()->value(), 0);

    d->Timer1Timer();
    EXPECT_FALSE(d->CountdownRunning());
    EXPECT_FALSE(d->Timer1->isActive());
    EXPECT_EQ(LabelText(*d), "");
    // Past the 60 seconds, when a countdown still running would close the dialog.
    ticks_ += 61000;
    d->Timer1Timer();
    EXPECT_TRUE(d->isVisible()) << "a stopped countdown never continues";
}

TEST_F(CrashDialogTest, FocusingTheReportStopsTheCountdown) {
    AutoContinueEnabled = true;
    auto d = NewDialog();
    d->show();
    // A widget gets the keyboard focus only in an active window, so the test waits for that before
    // it clicks.
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->Timer1Timer();
    EXPECT_TRUE(d->CountdownRunning()) << "the report is not focused when the dialog opens";
    // The test makes no tick between this click and the checks: gaining the focus has to stop the
    // countdown by itself.
    QTest::mouseClick(d->Memo1->viewport(), Qt::LeftButton);
    EXPECT_TRUE(d->Memo1->hasFocus());
    EXPECT_FALSE(d->CountdownRunning());
    EXPECT_FALSE(d->Timer1->isActive());
    EXPECT_EQ(LabelText(*d), "");
}

TEST_F(CrashDialogTest, CopyKeepsTheCountdownAndSendStopsIt) {
    AutoContinueEnabled = true;
    TUrlCatcher catcher;
    // From here on https links go to the catcher's Open slot instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    // The blanks and line breaks around the text show that both buttons put the trimmed report on
    // the clipboard.
    auto d = NewDialog("\r\n  Report of the crash \r\n");
    d->show();

    d->pbCopy->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Report of the crash");
    EXPECT_TRUE(d->CountdownRunning());
    EXPECT_TRUE(boxes_.empty());

    // Emptied so that the text found below can only come from the send button.
    QApplication::clipboard()->clear();
    d->pbSendMail->click();
    EXPECT_FALSE(d->CountdownRunning());
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Report of the crash");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0],
              "The bugreport has been copied to the Clipboard.\r\n\r\n"
              "Please use our ticket system to send the bug report and paste it with Ctrl+V into the contact "
              "form.\r\n\r\nPress OK to continue.");
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0], BugReportUrl);
    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
    // The catcher is a local object, so Qt must not keep it as its handler after the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(CrashDialogTest, SendingTheReportDeletesTheErrorLog) {
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    bvtest::TempDir dir;
    const std::string log = dir.File("brokvine.err");
    bvtest::WriteFileBytes(log, "===== ERROR-LOG =====\r\n");
    // MyExcept is global and has to exist before it can be given a log file.
    EnsureMyExcept();
    MyExcept->SetLogFileName(log);
    auto d = NewDialog();
    d->show();
    d->pbSendMail->click();
    EXPECT_FALSE(std::filesystem::exists(log)) << "the report has been handed over";
    EXPECT_EQ(catcher.urls.size(), 1u);
    // The reporter lives on after this test, so it must not keep a name in the temporary folder.
    MyExcept->SetLogFileName("");
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(CrashDialogTest, EscapeTerminates) {
    auto d = NewDialog();
    d->show();
    // Escape has to take the same way as the Terminate button, callback included, and not merely
    // close the dialog.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_EQ(terminates_, 1);
    EXPECT_EQ(d->Choice(), TCrashChoice::Terminate);
}

TEST_F(CrashDialogTest, FormLayoutFollowsTheDesign) {
    auto d = NewDialog();
    d->show();
    EXPECT_EQ(d->Label1->text().toStdString(), "An error happened in the application.");
    EXPECT_EQ(d->Label2->text().toStdString(), "Please send us the following error log.");
    // The captions as the buttons show them; Restart's starts with a line break.
    EXPECT_EQ(d->pbSendMail->text().toStdString(), "Send bug report");
    EXPECT_EQ(d->pbContinue->text().toStdString(), "Continue");
    EXPECT_EQ(d->pbRestart->text().toStdString(), "\nRestart");
    EXPECT_EQ(d->pbTerminate->text().toStdString(), "Terminate");
    EXPECT_EQ(d->pbCopy->text().toStdString(), "");
    EXPECT_TRUE(d->pbSendMail->isDefault());
    EXPECT_TRUE(d->pbSendMail->font().bold());
    EXPECT_TRUE(d->Memo1->isReadOnly());
    EXPECT_EQ(d->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(d->pbViewLog->isVisible()) << "developer mode only";
    EXPECT_EQ(d->Timer1->interval(), 250);
    // The focus starts on the send button because a focused report would stop the countdown.
    EXPECT_EQ(d->focusWidget(), d->pbSendMail);
}

TEST_F(CrashDialogTest, ShowCrashDialogAsksTheHookWithTheDialogsState) {
    std::vector<TCrashDialogRequest> seen;
    // With this hook set, the request is answered without a dialog, but each call still counts as
    // a crash.
    SetCrashDialogHook([&](const TCrashDialogRequest& r) {
        seen.push_back(r);
        return seen.size() == 1 ? TCrashChoice::Continue : TCrashChoice::Restart;
    });
    EXPECT_EQ(ShowCrashDialog("first report", true), TCrashChoice::Continue);
    EXPECT_EQ(ShowCrashDialog("second report", false), TCrashChoice::Restart) << "the answer is returned, not carried out";
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].report, "first report");
    EXPECT_TRUE(seen[0].continueEnabled);
    EXPECT_EQ(seen[0].crashCount, 1);
    EXPECT_EQ(seen[0].caption, "diagnostics_crash_dialog_test");
    // Refused here by the caller's false, as the count is only 2. The fifth call below passes true
    // and is refused by the count: both must allow Continue.
    EXPECT_FALSE(seen[1].continueEnabled);
    EXPECT_EQ(seen[1].crashCount, 2);

    ShowCrashDialog("third", true);
    EXPECT_EQ(seen[2].notice, "App crashed 3 times, it's recommended to restart.");
    ShowCrashDialog("fourth", true);
    ShowCrashDialog("fifth", true);
    EXPECT_FALSE(seen[4].continueEnabled);
    EXPECT_EQ(seen[4].notice, "App crashed 5 times in 30 minutes, please restart.");
}

TEST_F(CrashDialogTest, OffscreenWithoutHookAsksThePlatformAnswerHook) {
    // The fixture clears the dialog hook, so the question goes out as a message box, which the
    // fixture answers with OK.
    EXPECT_EQ(ShowCrashDialog("the report", true), TCrashChoice::Continue);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("the report"), std::string::npos);
    EXPECT_EQ(ShowCrashDialog("the report", false), TCrashChoice::Terminate)
        << "OK cannot mean Continue when Continue is disabled";
}

}  // namespace

#include "crash_dialog_test.moc"
