/*
 * Translates the numeric pointer kind into a Qt cursor shape, with unknown kinds falling back to
 * the arrow.
 */
#include "foundation/busy_cursor.h"

#include "foundation/screen_cursor.h"

void SetBusyCursor(int kind) {
    if (kind == kCursorHourglass)
        SetScreenCursor(Qt::WaitCursor);
    else if (kind == kCursorAppStart)
        SetScreenCursor(Qt::BusyCursor);
    else
        SetScreenCursor(Qt::ArrowCursor);
}
