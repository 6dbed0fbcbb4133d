/*
 * Sets up the scroll bars: vertical scrolling only, in DPI-scaled steps, with live tracking.
 */
#include "controls/qv_scroll_box.h"

#include <QScrollBar>

#include "foundation/dpi_scaling.h"

void TQVScrollBox::Loaded() {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(ScaleForDpi(100));
    bar->setTracking(true);
}
