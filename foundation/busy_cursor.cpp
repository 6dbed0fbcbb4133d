#include "foundation/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "foundation/gui_thread.h"

void SetBusyCursor(int kind) {
    if (!OnGuiThread()) return;
    if (kind == kCursorHourglass || kind == kCursorAppStart) {
        const QCursor cursor(kind == kCursorHourglass ? Qt::WaitCursor : Qt::BusyCursor);
        if (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::changeOverrideCursor(cursor);
        else
            QGuiApplication::setOverrideCursor(cursor);
        return;
    }
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}
