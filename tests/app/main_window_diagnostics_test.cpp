// The main window and the error reporting: the error log's name and age at
// start, the trace thread for the window's life, exceptions of a menu
// handler and of a worker thread reported once each on the main thread
// while the window goes on, and the terminate mode after the close.

#include <QFile>
#include <QThread>

#include <stdexcept>

#include "diagnostics/trace_thread.h"
#include "diagnostics/worker_exception.h"
#include "main_window_fixture.h"

namespace {

// The window under the exception-reporting application object.
class MainWindowDiagnostics : public bvtest::MainWindowTest {};

std::string FirstMessage(const std::string& log) {
    const std::size_t at = log.find("Message: ");
    if (at == std::string::npos) return "<none>";
    return log.substr(at + 9, log.find("\r\n", at) - at - 9);
}

TEST_F(MainWindowDiagnostics, AnErrorLogOlderThanSevenDaysIsDeletedAtStart) {
    const std::string log = DataDir() + "/brokvine.err";
    for (int days : {8, 6}) {
        bvtest::WriteFileBytes(log, "old report");
        QFile file(QString::fromStdString(log));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime));
        file.close();
        Create();
        EXPECT_EQ(QFile::exists(QString::fromStdString(log)), days < 7) << days;
        EXPECT_EQ(MyExcept->LogFileName(), log);
        window.reset();
    }
}

TEST_F(MainWindowDiagnostics, TheTraceThreadRunsWhileTheWindowLives) {
    EXPECT_FALSE(TraceThreadRunning());
    Create();
    EXPECT_TRUE(TraceThreadRunning());
    Open();
    EXPECT_TRUE(TraceThreadRunning());
    window.reset();
    EXPECT_FALSE(TraceThreadRunning());
}

class TFailingWorker : public QThread {
protected:
    void run() override {
        try {
            throw std::runtime_error("worker failed");
        } catch (...) {
            ReportWorkerException(this);
        }
    }
};

TEST_F(MainWindowDiagnostics, ExceptionsOfACommandHandlerAndAWorkerAreReportedAndTheWindowGoesOn) {
    TfrmMain& w = Open();
    const std::string log = DataDir() + "/brokvine.err";
    // A command's handler that fails, run from the event loop. (Not through
    // QAction::trigger: an exception unwinding through Qt's own frames there
    // leaks Qt's guard of the action.)
    QTimer::singleShot(0, &w, [] { throw std::runtime_error("menu handler failed"); });
    ASSERT_TRUE(bvtest::WaitInLoop([this] { return !crashReports.empty(); }, 5000));
    EXPECT_EQ(FirstMessage(bvtest::ReadFileBytes(log)), "menu handler failed");

    TFailingWorker worker;
    worker.start();
    ASSERT_TRUE(bvtest::WaitInLoop([&] { return worker.isFinished(); }, 5000));
    EXPECT_EQ(FirstMessage(bvtest::ReadFileBytes(log)), "worker failed");

    // Each once, each on the main thread.
    ASSERT_EQ(crashReports.size(), 2u);
    EXPECT_NE(crashReports[0].find("Message: menu handler failed"), std::string::npos);
    EXPECT_NE(crashReports[1].find("Message: worker failed"), std::string::npos);
    EXPECT_EQ(crashOnMainThread, std::vector<bool>({true, true}));

    // The window still answers.
    bool answered = false;
    QTimer::singleShot(0, &w, [&] {
        w.SetStatusText("still here");
        answered = true;
    });
    EXPECT_TRUE(bvtest::WaitInLoop([&] { return answered; }, 2000));
    EXPECT_EQ(Panel(1), "still here");
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowDiagnostics, AfterTheCloseExceptionsEndTheProcessWithoutALog) {
    Open();
    EXPECT_FALSE(MyExcept->TerminateMode);
    EXPECT_NE(MyExcept->LogFileName(), "");
    ASSERT_TRUE(CloseWindow());
    EXPECT_TRUE(MyExcept->TerminateMode);
    EXPECT_EQ(MyExcept->LogFileName(), "");
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunMainWindowTests(argc, argv); }
