/*
 * Shows a pointer shape over the whole application through a single Qt override level.
 */
#include "foundation/screen_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "foundation/gui_thread.h"

void SetScreenCursor(Qt::CursorShape shape) {
    if (!OnGuiThread()) return;
    if (shape != Qt::ArrowCursor) {
        const QCursor cursor(shape);
        // Changing the existing level instead of pushing another keeps Qt's override stack from
        // growing.
        if (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::changeOverrideCursor(cursor);
        else
            QGuiApplication::setOverrideCursor(cursor);
        return;
    }
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}
