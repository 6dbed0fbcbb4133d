// Every box runs one sequence on the GUI thread: the progress window stops
// staying on top while the box is up, the pointer turns normal, the box gets
// its owner and the program's caption; a test's recording hook answers inside
// that sequence and sees what the box would show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/main_form.h"
#include "controls/message_box_hook.h"
#include "controls/progress_window.h"
#include "foundation/busy_cursor.h"
#include "foundation/message_boxes.h"
#include "support/screenshots.h"

namespace {

// What the hook saw of one request, and the state around it.
struct Seen {
    std::string caption;
    std::string text;
    TMessageKind kind = TMessageKind::Info;
    bool systemModal = false;
    QWidget* owner = nullptr;
    bool progressOnTop = true;
    bool overrideCursor = false;
    bool onGuiThread = false;
};

// Installs the sequence with a recording hook and a progress-window stand-in
// whose keep-on-top starts on; takes all of it away again.
class BoxSequence : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageBoxHook();
        SetAnswerHook([this](const TMessageRequest& r) {
            seen.push_back({r.caption, r.text, r.kind, r.systemModal, r.owner, progressOnTop,
                            QGuiApplication::overrideCursor() != nullptr, QThread::currentThread() == qApp->thread()});
            if (throwInAnswer) throw std::runtime_error("box failed");
            return answer;
        });
        SetProgressWindowStandIn({[this](bool on) {
                                      stayOnTopCalls.push_back(on);
                                      return std::exchange(progressOnTop, on);
                                  },
                                  [this](const QWidget* form) { return form != nullptr && form == progressForm; }});
        SetApplicationTitle("QV-Brokvine");
    }
    void TearDown() override {
        SetAnswerSequence({});
        SetAnswerHook({});
        SetProgressWindowStandIn({});
        SetMainForm(nullptr);
        SetApplicationTitle("");
        SetBusyCursor(kCursorNormal);
    }

    // Shows the form and makes it the active window.
    static void Activate(QWidget& form, const std::string& name) {
        form.resize(240, 120);
        form.setWindowTitle(QString::fromStdString(name));
        form.show();
        form.activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != &form; ++i) QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &form);
        bvtest::SaveScreenshot(&form, name);
    }

    std::vector<Seen> seen;
    std::vector<bool> stayOnTopCalls;
    bool progressOnTop = true;
    const QWidget* progressForm = nullptr;
    int answer = IDYES;
    bool throwInAnswer = false;
};

TEST_F(BoxSequence, EachBoxAsksWithItsKindModalityAndCaption) {
    struct Case {
        const char* name;
        std::function<int()> ask;
        TMessageKind kind;
        bool systemModal;
        int result;
    };
    answer = IDNO;
    const Case cases[] = {
        {"info",
         [] {
             ShowInfoMessage("Saved.");
             return IDNO;
         },
         TMessageKind::Info, false, IDNO},
        {"info system-modal",
         [] {
             ShowInfoMessageSystemModal("Saved.");
             return IDNO;
         },
         TMessageKind::Info, true, IDNO},
        {"yes/no/cancel", [] { return AskYesNoCancel("Saved."); }, TMessageKind::YesNoCancel, false, IDNO},
        {"yes/no system-modal", [] { return AskYesNoSystemModal("Saved."); }, TMessageKind::YesNo, true, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        EXPECT_EQ(c.ask(), c.result);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "QV-Brokvine");
        EXPECT_EQ(seen[0].text, "Saved.");
        EXPECT_EQ(seen[0].kind, c.kind);
        EXPECT_EQ(seen[0].systemModal, c.systemModal);
    }
}

TEST_F(BoxSequence, WithoutTitleTheCaptionIsTheProgramName) {
    SetApplicationTitle("");
    ShowInfoMessage("Saved.");
    // A lower layer that asks without a caption gets the same.
    AskAnswerHook({"", "Try again?", TMessageKind::YesNo, true});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "controls_box_sequence_test");
    EXPECT_EQ(seen[1].caption, "controls_box_sequence_test");
}

TEST_F(BoxSequence, KeepOnTopIsOffDuringTheAnswerAndRestoredAfter) {
    SetBusyCursor(kCursorHourglass);
    EXPECT_EQ(AskYesNoCancel("Go on?"), IDYES);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].progressOnTop);
    EXPECT_TRUE(progressOnTop);
    EXPECT_EQ(stayOnTopCalls, (std::vector<bool>{false, true}));
    // The pointer turned normal for the box and stays so.
    EXPECT_FALSE(seen[0].overrideCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A progress window that was not kept on top stays so.
    progressOnTop = false;
    stayOnTopCalls.clear();
    ShowInfoMessage("Done.");
    EXPECT_FALSE(progressOnTop);
    EXPECT_EQ(stayOnTopCalls, (std::vector<bool>{false, false}));
}

TEST_F(BoxSequence, KeepOnTopIsRestoredWhenTheAnswerThrows) {
    throwInAnswer = true;
    EXPECT_THROW(AskYesNoCancel("Go on?"), std::runtime_error);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].progressOnTop);
    EXPECT_TRUE(progressOnTop);
}

TEST_F(BoxSequence, OwnerFollowsTheActiveForm) {
    // No active form, no focused window: the box has no owner.
    ShowInfoMessage("Nobody's.");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].owner, nullptr);

    QWidget mainForm;
    QWidget progress;
    QWidget other;
    SetMainForm(&mainForm);
    progressForm = &progress;
    struct Case {
        QWidget* active;
        bool mainFormRegistered;
        QWidget* owner;
    };
    const Case cases[] = {
        {&other, true, &other},
        {&mainForm, true, &mainForm},
        {&progress, true, &mainForm},
        // Without a main form the progress window itself owns the box.
        {&progress, false, &progress},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        SetMainForm(c.mainFormRegistered ? &mainForm : nullptr);
        Activate(*c.active, "active-" + std::to_string(n++));
        seen.clear();
        AskYesNoCancel("Whose?");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].owner, c.owner);
    }
}

TEST_F(BoxSequence, WithoutActiveFormTheFocusedWindowOwns) {
    QWidget form;
    Activate(form, "focused");
    // The widget layer forgets its active form; the window system still
    // has the form's window focused.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    ASSERT_EQ(QGuiApplication::focusWindow(), form.windowHandle());
    ShowInfoMessage("Whose?");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].owner, &form);
}

TEST_F(BoxSequence, WorkerIsAnsweredOnTheGuiThread) {
    QWidget form;
    Activate(form, "worker-owner");
    std::atomic<bool> done = false;
    int result = 0;
    std::thread worker([&] {
        result = AskYesNoCancel("From a worker?");
        done = true;
    });
    // The GUI thread keeps processing events while it waits, as every
    // GUI-thread wait of the program does.
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, IDYES);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].onGuiThread);
    EXPECT_EQ(seen[0].owner, &form);
    EXPECT_FALSE(seen[0].progressOnTop);
    EXPECT_TRUE(progressOnTop);
}

TEST_F(BoxSequence, WorkerGetsTheExceptionOfItsAnswer) {
    throwInAnswer = true;
    std::atomic<bool> done = false;
    bool thrown = false;
    std::thread worker([&] {
        try {
            AskYesNoCancel("From a worker?");
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        done = true;
    });
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(progressOnTop);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
