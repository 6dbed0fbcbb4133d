// Message boxes answer with the button the user pressed, also when a worker
// thread asks, and never wait for a click where no screen can show them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "controls/message_box_hook.h"
#include "foundation/message_boxes.h"
#include "support/screenshots.h"

namespace {

// How the test closes a box.
enum class TClose { Press, Escape, CloseButton };

// What the box looked like before it was closed.
struct SeenBox {
    QString title;
    QString text;
    QWidget* owner = nullptr;
    bool staysOnTop = false;
};

// As soon as a box is up: saves its picture, notes what it shows and closes
// it the given way.
void CloseWhenShown(TClose how, QMessageBox::StandardButton button, const std::string& picture, SeenBox* seen) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        timer->stop();
        timer->deleteLater();
        bvtest::SaveScreenshot(box, picture);
        if (seen != nullptr)
            *seen = {box->windowTitle(), box->text(), box->parentWidget(),
                     box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
        switch (how) {
            case TClose::Press:
                box->button(button)->click();
                break;
            case TClose::Escape: {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
                break;
            }
            case TClose::CloseButton:
                box->close();
                break;
        }
    });
    timer->start(5);
}

// Real boxes under the box sequence, owned by an active form.
class RealBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageBoxHook();
        SetAnswerHook(ShowMessageBox);
        SetApplicationTitle("QV-Brokvine");
        form.setWindowTitle("Owner");
        form.resize(320, 200);
        form.show();
        ActivateForm();
        bvtest::SaveScreenshot(&form, "owner");
    }
    // The offscreen platform has no window manager to give the activation
    // back to the form when a box closes: each box starts from it.
    void ActivateForm() {
        form.activateWindow();
        for (int i = 0; i < 100 && QApplication::activeWindow() != &form; ++i) QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &form);
    }
    void TearDown() override {
        SetAnswerSequence({});
        SetAnswerHook({});
        SetApplicationTitle("");
    }
    QWidget form;
};

TEST_F(RealBoxes, ButtonsEscapeAndCloseGiveTheirResults) {
    const std::function<int()> yesNoCancel = [] { return AskYesNoCancel("Save the changes?"); };
    const std::function<int()> yesNo = [] { return AskYesNoSystemModal("Start anyway?"); };
    struct Case {
        const char* picture;
        const std::function<int()>& ask;
        TClose how;
        QMessageBox::StandardButton button;
        int expected;
        bool systemModal;
    };
    const Case cases[] = {
        {"yes-no-cancel-yes", yesNoCancel, TClose::Press, QMessageBox::Yes, IDYES, false},
        {"yes-no-cancel-no", yesNoCancel, TClose::Press, QMessageBox::No, IDNO, false},
        {"yes-no-cancel-cancel", yesNoCancel, TClose::Press, QMessageBox::Cancel, IDCANCEL, false},
        {"yes-no-cancel-escape", yesNoCancel, TClose::Escape, QMessageBox::NoButton, IDCANCEL, false},
        {"yes-no-cancel-close", yesNoCancel, TClose::CloseButton, QMessageBox::NoButton, IDCANCEL, false},
        {"system-modal-yes", yesNo, TClose::Press, QMessageBox::Yes, IDYES, true},
        {"system-modal-no", yesNo, TClose::Press, QMessageBox::No, IDNO, true},
        // A Yes/No question knows no Cancel.
        {"system-modal-escape", yesNo, TClose::Escape, QMessageBox::NoButton, IDNO, true},
        {"system-modal-close", yesNo, TClose::CloseButton, QMessageBox::NoButton, IDNO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ActivateForm();
        SeenBox seen;
        CloseWhenShown(c.how, c.button, c.picture, &seen);
        EXPECT_EQ(c.ask(), c.expected);
        EXPECT_EQ(seen.title, "QV-Brokvine");
        EXPECT_EQ(seen.owner, &form);
        EXPECT_EQ(seen.staysOnTop, c.systemModal);
    }
}

TEST_F(RealBoxes, InformationBoxesShowTheirText) {
    SeenBox seen;
    CloseWhenShown(TClose::Press, QMessageBox::Ok, "info", &seen);
    ShowInfoMessage("The list was saved.");
    EXPECT_EQ(seen.text, "The list was saved.");
    EXPECT_FALSE(seen.staysOnTop);
    ActivateForm();
    CloseWhenShown(TClose::Press, QMessageBox::Ok, "info-system-modal", &seen);
    ShowInfoMessageSystemModal("The program is already running.");
    EXPECT_EQ(seen.text, "The program is already running.");
    EXPECT_TRUE(seen.staysOnTop);
}

TEST_F(RealBoxes, WorkerWaitsForTheBoxOnTheGuiThread) {
    SeenBox seen;
    CloseWhenShown(TClose::Press, QMessageBox::Yes, "from-worker", &seen);
    std::atomic<int> answer = 0;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        answer = AskYesNoCancel("Go on?");
        done = true;
    });
    // The GUI thread keeps processing events while it waits, as every
    // GUI-thread wait of the program does.
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(seen.owner, &form);
}

TEST_F(RealBoxes, OwnerDestroyedWhileTheBoxIsUp) {
    auto* owner = new QWidget;
    owner->setWindowTitle("Short-lived owner");
    owner->show();
    owner->activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != owner; ++i) QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), owner);
    bvtest::SaveScreenshot(owner, "short-lived-owner");
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        timer->stop();
        timer->deleteLater();
        bvtest::SaveScreenshot(box, "owner-going");
        EXPECT_EQ(box->parentWidget(), owner);
        // Its owner takes the box along; the question counts as cancelled.
        owner->deleteLater();
    });
    timer->start(5);
    EXPECT_EQ(AskYesNoCancel("Still there?"), IDCANCEL);
}

TEST(MessageBoxHook, OffscreenAnswersWithoutABox) {
    InstallMessageBoxHook();
    EXPECT_EQ(AskAnswerHook({"QV-Brokvine", "Go on?", TMessageKind::YesNo, false}), IDNO);
    EXPECT_EQ(AskAnswerHook({"QV-Brokvine", "Done.", TMessageKind::Info, false}), IDOK);
    SetAnswerSequence({});
    SetAnswerHook({});
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
