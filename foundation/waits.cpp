/*
 * Holds the caller until a deadline while Qt events go on running.
 */
#include "foundation/waits.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>

#include "foundation/my_timeout.h"

void SleepWithMessages(int ms) {
    TMyTimeout deadline;
    deadline.StartMilliseconds(ms < 1 ? 1 : ms);
    while (!deadline.IsTimedOut()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Before the application object exists this only sleeps.
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
