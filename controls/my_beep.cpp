/*
 * Sounds the beep through a replaceable function kept in one function-local static; while that is
 * empty, the application's own beep sounds.
 */
#include "controls/my_beep.h"

#include <QApplication>

#include <utility>

#include "foundation/module_startup.h"

namespace {

// GUI thread only, like the beep.
TBeeper& Beeper() {
    static TBeeper beeper;
    return beeper;
}

}  // namespace

TBeeper SetBeeper(TBeeper beeper) { return std::exchange(Beeper(), std::move(beeper)); }

void MyBeep() {
    if (!MyToolSoundEnabled()) return;
    if (Beeper())
        Beeper()();
    else
        QApplication::beep();
}
