#pragma once
// The user interface parts of the process-wide exception reporter: the
// application object that hands exceptions of event handlers to MyExcept,
// and TMyExceptHandler, which the main form owns: it sets the reporter's
// options, writes the heartbeat of the freeze watchdog and starts and stops
// the trace thread. The reporter itself is in exception_reporter_core.h.

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>

#include "diagnostics/exception_reporter_core.h"

// The application object that hands exceptions escaping an event handler to
// the reporter; the program goes on in its event loop afterwards.
class TMyExceptApplication : public QApplication {
    Q_OBJECT
public:
    TMyExceptApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The component on the main form.
class TMyExceptHandler : public QObject {
    Q_OBJECT
public:
    // Creates the heartbeat timer (owned by `owner`) and hooks the reporter's
    // veto event.
    explicit TMyExceptHandler(QObject* owner);
    // Stops the trace thread.
    ~TMyExceptHandler() override;

    // Called once by the form that builds the handler, after the options are
    // set: starts the trace thread and copies AutoContinue.
    void Loaded();

    bool AutoContinue = false;
    std::int32_t KillFrozenExeSeconds() const { return killFrozenExeSeconds_; }
    // A negative value is stored as 0; above 0 the heartbeat timer runs.
    void SetKillFrozenExeSeconds(std::int32_t value);
    bool myTraceWindow() const { return myTraceWindow_; }
    void SetmyTraceWindow(bool value);
    TMyExceptionEvent OnException;

    QTimer* HeartbeatTimer() const { return heartbeatTimer_; }
    void HeartbeatTick();
    void ForwardException(QObject* Sender, std::string spErrorLog, bool& bHandled);

private:
    std::int32_t killFrozenExeSeconds_ = 0;
    bool myTraceWindow_ = true;
    QPointer<QTimer> heartbeatTimer_;
    QObject* owner_ = nullptr;
};
