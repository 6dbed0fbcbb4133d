/*
 * Compares the calling thread with the QGuiApplication's; a plain QCoreApplication gives false.
 */
#include "foundation/gui_thread.h"

#include <QGuiApplication>
#include <QThread>

bool OnGuiThread() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app != nullptr && QThread::currentThread() == app->thread();
}
