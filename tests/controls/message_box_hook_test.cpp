// Message boxes answer with the button the user pressed, also when a worker
// thread asks, and never wait for a click where no screen can show them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <thread>

#include "controls/message_box_hook.h"

namespace {

// Presses the box's button with the given text as soon as the box is up.
void PressWhenShown(QMessageBox::StandardButton button, QString* seenText = nullptr) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        if (seenText != nullptr) *seenText = box->text();
        timer->stop();
        timer->deleteLater();
        box->button(button)->click();
    });
    timer->start(5);
}

TEST(MessageBoxHook, ButtonsMapToTheirResults) {
    struct Case {
        TMessageKind kind;
        QMessageBox::StandardButton press;
        int expected;
    };
    const Case cases[] = {
        {TMessageKind::Info, QMessageBox::Ok, IDOK},
        {TMessageKind::YesNo, QMessageBox::Yes, IDYES},
        {TMessageKind::YesNo, QMessageBox::No, IDNO},
        {TMessageKind::YesNoCancel, QMessageBox::Cancel, IDCANCEL},
    };
    for (const Case& c : cases) {
        QString text;
        PressWhenShown(c.press, &text);
        TMessageRequest request{"QV-Brokvine", "Delete it?", c.kind, true};
        EXPECT_EQ(ShowMessageBox(request), c.expected);
        EXPECT_EQ(text, "Delete it?");
    }
}

TEST(MessageBoxHook, WorkerWaitsForTheBoxOnTheGuiThread) {
    PressWhenShown(QMessageBox::Yes);
    int answer = 0;
    bool done = false;
    std::thread worker([&] {
        answer = ShowMessageBoxOnGuiThread({"QV-Brokvine", "Go on?", TMessageKind::YesNo, false});
        done = true;
    });
    // The GUI thread keeps processing events while it waits, as every
    // GUI-thread wait of the program does.
    while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(answer, IDYES);
}

TEST(MessageBoxHook, OffscreenAnswersWithoutABox) {
    InstallMessageBoxHook();
    EXPECT_EQ(AskAnswerHook({"QV-Brokvine", "Go on?", TMessageKind::YesNo, false}), IDNO);
    EXPECT_EQ(AskAnswerHook({"QV-Brokvine", "Done.", TMessageKind::Info, false}), IDOK);
    SetAnswerHook({});
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
