// Boxes and dialogs that open while no form is active, as in the moment
// after a dialog of the main form has closed and before the window manager
// has activated the main form again, belong to the main form while it
// shows: a box without an owner window would open behind an always-on-top
// main form, which it blocks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <string>

#include "controls/main_form.h"
#include "controls/message_box_hook.h"
#include "controls/message_box_owner.h"
#include "controls/progress_window.h"
#include "controls/task_dialog.h"
#include "foundation/message_boxes.h"
#include "support/screenshots.h"

namespace {

// What the box or dialog was attached to while it was up.
struct TSeen {
    bool shown = false;
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
};

// The box or dialog that is up and ready to be closed; nullptr while none.
QDialog* ModalUp() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return nullptr;
    if (auto* task = qobject_cast<TMyTaskDialog*>(modal)) return task->FirstActivationDone ? task : nullptr;
    return qobject_cast<QMessageBox*>(modal);
}

// The screen as a window manager stacks it: the main form, and the box
// above the window it belongs to.
QImage ScreenPicture(QWidget* main, QWidget* box) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    QImage picture(screen->geometry().size(), QImage::Format_RGB32);
    picture.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    for (QWidget* form : {main, box}) {
        painter.drawPixmap(form->geometry().topLeft(), form->grab());
        painter.drawRect(form->geometry().adjusted(-1, -1, 0, 0));
    }
    return picture;
}

// Notes where the next box or dialog belongs, keeps its picture and closes it.
void CloseWhenUp(QWidget* main, const std::string& picture, TSeen* seen) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QDialog* box = ModalUp();
        if (box == nullptr) return;
        timer->stop();
        timer->deleteLater();
        seen->shown = true;
        seen->parent = box->parentWidget();
        seen->transientParent = box->windowHandle()->transientParent();
        bvtest::SaveScreenshot(box, picture);
        if (main->isVisible()) bvtest::SaveScreenshot(ScreenPicture(main, box), picture + "-on-screen");
        box->done(0);
    });
    timer->start(5);
}

class NothingActive : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageBoxHook();
        SetAnswerHook(ShowMessageBox);
        SetApplicationTitle("QV-Brokvine");
        main_.setWindowTitle("QV-Brokvine 7.1");
        QPalette white = main_.palette();
        white.setColor(QPalette::Window, Qt::white);
        main_.setPalette(white);
        main_.setAutoFillBackground(true);
        auto* caption = new QLabel("QV-Brokvine 7.1 - always on top", &main_);
        caption->move(12, 12);
        main_.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        main_.setGeometry(120, 100, 640, 420);
        main_.show();
        SetMainForm(&main_);
        bvtest::SaveScreenshot(&main_, "always-on-top-main");
    }
    void TearDown() override {
        SetMainForm(nullptr);
        SetAnswerSequence({});
        SetAnswerHook({});
        SetApplicationTitle("");
    }

    // A dialog of the main form (the file dialog of Open > Firefox) closes
    // with Esc: for a moment no form is active.
    void CloseADialogOfTheMainForm() {
        main_.activateWindow();
        ASSERT_TRUE(Settled([&] { return QApplication::activeWindow() == &main_; }));
        {
            QDialog dialog(&main_);
            dialog.setWindowTitle("Open");
            QTimer escape;
            QObject::connect(&escape, &QTimer::timeout, &dialog, [&] {
                if (QApplication::activeWindow() == &dialog) dialog.reject();
            });
            escape.start(5);
            dialog.exec();
        }
        ASSERT_TRUE(Settled([] { return QApplication::activeWindow() == nullptr; }));
        ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    }
    // Processes events until the condition holds (bounded).
    static bool Settled(const std::function<bool()>& condition) {
        for (int i = 0; i < 100 && !condition(); ++i) QApplication::processEvents();
        return condition();
    }

    QWidget main_;
};

TEST_F(NothingActive, BoxesAndDialogsBelongToTheShowingMainForm) {
    std::string value;
    bool checked = false;
    const struct {
        const char* picture;
        std::function<void()> ask;
        bool ownerWidget;  // the task dialogs keep no owner widget, only a window
    } cases[] = {
        {"error-open-file", [] { ShowInfoMessage("Error open file"); }, true},
        {"question", [] { AskYesNoCancel("Close QV-Brokvine now?"); }, true},
        {"task-message", [] { MyShowMessage("Firefox not found", "Please select Firefox."); }, false},
        {"task-check-box",
         [&] {
             MyTaskDlgCheckBox("Delete", "Delete the bookmark?", "Do not ask again", {"Yes", "No"}, checked);
         },
         false},
        {"task-choice",
         [] {
             MyTaskDlgChoice("Open", "Open with", {"Firefox", "Chromium"}, 0);
         },
         false},
        {"task-input", [&] { MyInputQuery("Name", "Name:", value); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        ASSERT_NO_FATAL_FAILURE(CloseADialogOfTheMainForm());
        EXPECT_EQ(MessageBoxOwner(), &main_);
        TSeen seen;
        CloseWhenUp(&main_, c.picture, &seen);
        c.ask();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.transientParent, main_.windowHandle());
        EXPECT_EQ(seen.parent, c.ownerWidget ? &main_ : nullptr);
    }
}

// A hidden main form owns nothing: the box then stands alone.
TEST_F(NothingActive, HiddenMainFormOwnsNoBox) {
    ASSERT_NO_FATAL_FAILURE(CloseADialogOfTheMainForm());
    main_.hide();
    EXPECT_EQ(MessageBoxOwner(), nullptr);
    TSeen seen;
    CloseWhenUp(&main_, "hidden-main", &seen);
    ShowInfoMessage("Error open file");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(seen.transientParent, nullptr);
}

// While the progress window is up, a box belongs to the main form, and the
// progress window itself stays above the main form.
TEST_F(NothingActive, ProgressWindowAndItsBoxesBelongToTheMainForm) {
    ASSERT_NO_FATAL_FAILURE(CloseADialogOfTheMainForm());
    ShowProgressWindow(nullptr, "Checking", "https://example.invalid/");
    QWidget* progress = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsProgressForm(w)) progress = w;
    ASSERT_NE(progress, nullptr);
    bvtest::SaveScreenshot(progress, "progress");
    EXPECT_EQ(progress->windowHandle()->transientParent(), main_.windowHandle());
    TSeen seen;
    CloseWhenUp(&main_, "box-over-progress", &seen);
    ShowInfoMessage("Error open file");
    HideProgressWindow();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.transientParent, main_.windowHandle());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
