// The progress window on the offscreen platform: one window owned by the main
// form and reused, placed over the form it is shown for, shown only when that
// form is showing, never closed by the user, hidden and inactive after
// HideProgressWindow, and gone with its main form.

#include "controls/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "controls/gauge.h"
#include "controls/main_form.h"
#include "controls/message_box_hook.h"
#include "controls/progress_form.h"
#include "controls/qv_htm_label.h"
#include "controls/qv_label.h"
#include "controls/qv_panel.h"
#include "foundation/busy_cursor.h"
#include "foundation/dpi_scaling.h"
#include "foundation/message_boxes.h"
#include "progress_window_fixture.h"
#include "support/screenshots.h"

namespace {

using bvtest::ProgressWindows;
using bvtest::Settle;
using ProgressWindow = bvtest::ProgressWindowTest;

// Null when there is no window and also when there are several, so a non-null result proves that
// exactly one exists.
TQVProgress* TheWindow() { return bvtest::TheProgressWindow(); }

TEST_F(ProgressWindow, WithoutWindowNothingIsActive) {
    // The call returns the former setting and stores the new one. Without a window the answer is
    // true; had the first call stored its false, the second would return it.
    EXPECT_TRUE(SetProgressStayOnTop(false));
    // Nothing was stored.
    EXPECT_TRUE(SetProgressStayOnTop(false));
    EXPECT_FALSE(IsProgressForm(nullptr));
    EXPECT_FALSE(IsProgressForm(mainForm_.get()));
    // Hiding and restoring must also cope with there being no window, and must not create one.
    HideProgressWindow();
    RestoreProgressWindow();
    EXPECT_TRUE(ProgressWindows().empty());
}

TEST_F(ProgressWindow, ShowsCentredOverTheMainForm) {
    ShowProgressWindow(nullptr, "Checking", "One URL\r\nat a time");
    TQVProgress* w = TheWindow();
    ASSERT_NE(w, nullptr);
    bvtest::SaveScreenshot(w, "progress");
    bvtest::ExpectTextInsideTheLabels(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), mainForm_.get());
    EXPECT_TRUE(w->isWindow());
    const Qt::WindowFlags flags = w->windowFlags();
    // With CustomizeWindowHint the title bar gets only the parts asked for: here a title, but no
    // close, minimise or maximise button.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinMaxButtonsHint));
    // Keeping on top is not expressed through this flag: it is off here, while the setting read
    // further down is on.
    EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // The offscreen platform activates every window it shows; the X11 test
    // sees the focus stay.
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(w->windowTitle(), "QV-Brokvine");

    const QRect frame = w->frameGeometry();
    EXPECT_EQ(frame.height(), ScaleForDpi(160));
    // The main form's centre is (400, 280). A frame 160 pixels high therefore starts at row 280 -
    // 80 = 200.
    EXPECT_EQ(frame.left(), 100 + 600 / 2 - frame.width() / 2);
    EXPECT_EQ(frame.top(), 80 + 400 / 2 - frame.height() / 2);

    EXPECT_EQ(w->labelCaption->text(), "Checking");
    // The text goes to an HTML label, where a plain line break would not show, so CR LF has to
    // arrive as a br tag.
    EXPECT_EQ(w->QVHtmLabel1->Caption(), "One URL<br>at a time");
    EXPECT_TRUE(w->labelCaption->isVisible());
    EXPECT_TRUE(w->QVHtmLabel1->isVisible());
    // A plain show uses the two labels only; the bar, the gauge and the cancel panel stay hidden.
    EXPECT_FALSE(w->ProgressBar1->isVisible());
    EXPECT_FALSE(w->QVGauge1->isVisible());
    EXPECT_FALSE(w->QVGauge1->isEnabled());
    EXPECT_FALSE(w->PanelCancel->isVisible());
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 1000);
    EXPECT_EQ(w->cursor().shape(), Qt::WaitCursor);

    EXPECT_TRUE(IsProgressForm(w));
    EXPECT_FALSE(IsProgressForm(mainForm_.get()));
    // Each call returns what the one before it stored: true from the show, then the false written
    // here.
    EXPECT_TRUE(SetProgressStayOnTop(false));
    EXPECT_FALSE(w->KeepOnTop());
    EXPECT_FALSE(SetProgressStayOnTop(true));
    EXPECT_TRUE(w->KeepOnTop());
}

TEST_F(ProgressWindow, SecondShowUpdatesTheSameWindow) {
    ShowProgressWindow(nullptr, "First", "one");
    TQVProgress* w = TheWindow();
    ASSERT_NE(w, nullptr);
    // Switched off so that the last check can tell whether the second show sets it again.
    SetProgressStayOnTop(false);

    QWidget reference;
    reference.setGeometry(700, 500, 300, 200);
    // The reference must really be showing, since a hidden one gives way to the main form and the
    // window would be centred there.
    reference.show();
    Settle();
    ShowProgressWindow(&reference, "Second", "two");
    ASSERT_EQ(ProgressWindows().size(), 1u);
    EXPECT_EQ(TheWindow(), w);
    EXPECT_EQ(w->labelCaption->text(), "Second");
    EXPECT_EQ(w->QVHtmLabel1->Caption(), "two");
    const QRect frame = w->frameGeometry();
    const QRect ref = reference.frameGeometry();
    // The reference's centre is near (850, 600), far enough from the main form's (400, 280) to
    // tell the two apart.
    EXPECT_EQ(frame.left(), ref.left() + ref.width() / 2 - frame.width() / 2);
    EXPECT_EQ(frame.top(), ref.top() + ref.height() / 2 - frame.height() / 2);
    // Each show keeps on top again.
    EXPECT_TRUE(SetProgressStayOnTop(true));
    bvtest::SaveScreenshot(w, "second");
    bvtest::ExpectTextInsideTheLabels(w);
}

TEST_F(ProgressWindow, WaitsWhileItsFormIsHidden) {
    mainForm_->showMinimized();
    Settle();
    ASSERT_TRUE(mainForm_->isMinimized());
    ShowProgressWindow(nullptr, "Checking", "text");
    TQVProgress* w = TheWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    // Being active and being visible are separate: the window counts as the progress form while it
    // waits unseen.
    EXPECT_TRUE(IsProgressForm(w));
    mainForm_->showNormal();
    Settle();
    // Visibility is checked only after this call, so the test does not say whether the main form's
    // return alone would show the window.
    RestoreProgressWindow();
    EXPECT_TRUE(w->isVisible());

    // A minimised main form holds it back whatever the reference form.
    HideProgressWindow();
    mainForm_->showMinimized();
    Settle();
    // Never shown, so neither the reference nor the minimised main form can carry the window.
    QWidget hiddenReference;
    ShowProgressWindow(&hiddenReference, "Checking", "text");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ProgressWindow, AHiddenReferenceFormGivesWayToTheMainForm) {
    bvtest::CheckHiddenReferenceGivesWayToTheMainForm(mainForm_.get(), "hidden_reference");
}

TEST_F(ProgressWindow, CloseRequestIsRefused) {
    ShowProgressWindow(nullptr, "Checking", "text");
    TQVProgress* w = TheWindow();
    ASSERT_NE(w, nullptr);
    // QWidget::close returns false when the close event is ignored. Events are run afterwards, so
    // that a delayed hide would be noticed too.
    EXPECT_FALSE(w->close());
    Settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(IsProgressForm(w));
}

TEST_F(ProgressWindow, HideEndsTheActivityAndTheBusyPointer) {
    ShowProgressWindow(nullptr, "Checking", "text");
    TQVProgress* w = TheWindow();
    ASSERT_NE(w, nullptr);
    HideProgressWindow();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(IsProgressForm(w));
    // The true here is the answer given when no window is active. The false passed in must not
    // reach the hidden window, which the next line checks.
    EXPECT_TRUE(SetProgressStayOnTop(false));
    EXPECT_TRUE(w->KeepOnTop());
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    // A null override cursor means that the application-wide busy pointer has been removed, not
    // just the window's own.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Restoring brings back only a window that is still active, and hiding has ended that.
    RestoreProgressWindow();
    EXPECT_FALSE(w->isVisible());

    // The next show reuses the window.
    ShowProgressWindow(nullptr, "Again", "text");
    EXPECT_EQ(TheWindow(), w);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ProgressWindow, DiesWithTheMainFormAndLaterCallsFindNone) {
    ShowProgressWindow(nullptr, "Checking", "text");
    ASSERT_NE(TheWindow(), nullptr);
    // Deleting the main form deletes its child window as well. The calls below must therefore not
    // reach the old window through a remembered pointer.
    mainForm_.reset();
    EXPECT_TRUE(ProgressWindows().empty());
    // As without an active window.
    EXPECT_TRUE(SetProgressStayOnTop(false));
    EXPECT_TRUE(SetProgressStayOnTop(false));
    HideProgressWindow();
    RestoreProgressWindow();
    EXPECT_TRUE(ProgressWindows().empty());

    // A new main form gets a new window.
    QWidget next;
    next.setGeometry(50, 50, 400, 300);
    SetMainForm(&next);
    next.show();
    ShowProgressWindow(nullptr, "Checking", "text");
    TQVProgress* w = TheWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), &next);
    EXPECT_TRUE(IsProgressForm(w));
    HideProgressWindow();
    // Cleared before next goes out of scope, so that no pointer to a destroyed form stays
    // registered as the main form.
    SetMainForm(nullptr);
}

TEST_F(ProgressWindow, WithoutAnyFormAtTheScreensTopLeft) { bvtest::CheckAtTheTopLeftWithoutAnyForm("progress-96"); }

TEST_F(ProgressWindow, ABoxAskedWhileItIsActiveBelongsToTheMainForm) {
    struct Seen {
        QWidget* owner = nullptr;
        bool keepOnTop = true;
    };
    std::vector<Seen> seen;
    InstallMessageBoxHook();
    // Answers in place of a dialog and notes, at the moment of asking, who owns the box and
    // whether the single progress window still keeps on top.
    SetAnswerHook([&](const TMessageRequest& r) {
        const auto windows = ProgressWindows();
        seen.push_back({r.owner, windows.size() == 1 && windows[0]->KeepOnTop()});
        return IDYES;
    });
    ShowProgressWindow(nullptr, "Checking", "text");
    TQVProgress* w = TheWindow();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    // Activation may need several rounds of events. The progress window must be the active one
    // when the question is asked, or the owner check would prove nothing.
    for (int i = 0; i < 100 && QApplication::activeWindow() != w; ++i) QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), w);

    EXPECT_EQ(AskYesNoCancel("Go on?"), IDYES);
    // The hook refers to the local vector seen, so it is removed before the results are checked
    // and the test ends.
    SetAnswerHook({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].owner, mainForm_.get());
    EXPECT_FALSE(seen[0].keepOnTop);
    // The setting was off only while the box was being asked, and is back afterwards.
    EXPECT_TRUE(w->KeepOnTop());
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before a test creates a widget, and outlives the whole run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
