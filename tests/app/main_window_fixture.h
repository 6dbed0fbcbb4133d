#pragma once
// The real main window in a private world: home, config and program folder
// in a temporary folder (the data folder in the config folder), an
// injected command line, message boxes answered and recorded, the crash
// dialog answered Continue, and helpers to show the window and wait for its
// first load. The test program's start makes the exception-reporting
// application object, as the program does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "controls/button.h"
#include "controls/qv_htm_label.h"
#include "controls/task_dialog.h"
#include "controls/qv_tool_bar.h"
#include "diagnostics/crash_dialog.h"
#include "diagnostics/exception_reporter.h"
#include "diagnostics/thread_tracer.h"
#include "engine/check/check_lock.h"
#include "engine/check/check_scheduler.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_sources.h"
#include "foundation/ini_file.h"
#include "foundation/string_case.h"
#include "platform/answer_hook.h"
#include "platform/command_line.h"
#include "support/offscreen_screens.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "views/next_grid.h"

namespace bvtest {

// The process's command line as argv after the program's name.
inline void InjectCommandLine(std::vector<std::string> args) {
    args.insert(args.begin(), "brokvine");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    SetProcessCommandLine(static_cast<int>(args.size()), argv.data());
}

// Runs a real event loop (one that blocks, so the idle moments come) until
// the condition holds; False after timeoutMs.
template <typename Condition>
bool WaitInLoop(Condition condition, int timeoutMs) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The per-user data folder exists, so the program keeps its files there.
        QDir().mkpath(QString::fromStdString(env.AppDataFolder()));
        InjectCommandLine({});
        SetAnswerHook([this](const TMessageRequest& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
        SetCrashDialogHook([this](const TCrashDialogRequest& r) {
            crashReports.push_back(r.report);
            crashOnMainThread.push_back(CurrentTraceThreadId() == MainTraceThreadId());
            return TCrashChoice::Continue;
        });
        MyExcept->TerminateMode = false;
    }
    void TearDown() override {
        // Nothing of a check outlives its test.
        if (window && Engine().IsCheckRunning && window->Check() != nullptr) window->Check()->CheckAbort();
        Engine().IsCheckRunning = false;
        SetCheckAbort(false);
        window.reset();
        SetCrashDialogHook({});
        SetAnswerHook({});
        MyExcept->SetLogFileName("");
        MyExcept->TerminateMode = false;
        InjectCommandLine({});
    }

    std::string DataDir() const { return env.AppDataFolder(); }
    std::string IniFile() const { return DataDir() + "/brokvine.ini"; }

    TfrmMain& Create() {
        window = std::make_unique<TfrmMain>();
        return *window;
    }
    // Shows the window, activates it and waits for the first load.
    TfrmMain& Open() {
        if (!window) Create();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_TRUE(window->Activated());
        // The first load is queued at the first idle moment.
        EXPECT_TRUE(WaitInLoop([this] { return window->FirstLoadDone(); }, 5000));
        QTest::qWait(20);
        return *window;
    }
    // Closes the window as the user would; true when it closed.
    bool CloseWindow() {
        window->close();
        return !window->isVisible();
    }

    std::string Panel(int n) const {
        return (n == 0 ? window->StatusPanel0 : window->StatusPanel1)->text().toStdString();
    }
    std::string Section(const std::string& name) const {
        const TMyIniFile ini(IniFile());
        const int header = ini.FindSection(name);
        if (header < 0) return "<none>";
        std::string text;
        for (std::size_t i = static_cast<std::size_t>(header); i < ini.Lines().size(); ++i) {
            if (i > static_cast<std::size_t>(header) && !ini.Lines()[i].empty() && ini.Lines()[i][0] == '[') break;
            text += ini.Lines()[i] + "\n";
        }
        return text;
    }

    EngineTestEnv env;
    std::unique_ptr<TfrmMain> window;
    std::vector<std::string> boxes;
    int boxAnswer = IDOK;
    std::vector<std::string> crashReports;
    std::vector<bool> crashOnMainThread;
};

// What the task dialog on the screen showed when the test answered it.
struct TShownBox {
    bool answered = false;
    std::string text;
    std::vector<std::string> buttons;
};

// Answers the first task dialog that shows with the button of the caption:
// notes what it shows, saves its picture as `shot`, runs beforeAnswer and
// clicks.
inline void AnswerTaskDialog(QObject* context, const std::string& caption, const std::string& shot, TShownBox& shown,
                             const std::function<void()>& beforeAnswer = {}) {
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, caption, shot, &shown, beforeAnswer] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TMyTaskDialog*>(top);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            poll->stop();
            poll->deleteLater();
            shown.text = dialog->QVHtmLabel1->Caption().toStdString();
            shown.buttons = dialog->ButtonCaptions;
            // The text label takes its height at its first paint.
            dialog->grab();
            SaveScreenshot(dialog, shot);
            if (beforeAnswer) beforeAnswer();
            for (TButton* button : dialog->ButtonList)
                if (button->text().toStdString() == caption) button->click();
            shown.answered = true;
            return;
        }
    });
    poll->start(10);
}

// The test program's start: the tracer, the exception-reporting application
// object on the offscreen platform, the reporter, the case table. Unless
// the program chose its screens or another platform, the offscreen screen
// is a desktop's 1920 x 1080 at 96 pixels per inch, on which the window's
// default size fits with its frame.
inline int RunMainWindowTests(int argc, char** argv, void (*extraSetUp)() = nullptr) {
    std::optional<TOffscreenScreens> screens;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        screens.emplace(std::initializer_list<TScreenSpec>{{0, 0, 1920, 1080, 96}});
    SetAnswerHook([](const TMessageRequest&) { return IDOK; });
    MyTraceInit();
    TMyExceptApplication app(argc, argv);
    EnsureMyExcept();
    BuildLowerCaseTable();
    if (extraSetUp != nullptr) extraSetUp();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace bvtest
