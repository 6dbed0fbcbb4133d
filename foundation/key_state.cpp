#include "foundation/key_state.h"

#include <QGuiApplication>

#include "foundation/gui_thread.h"

namespace {

// The modifiers that the window system reports as held right now; none when
// there is no GUI application or the caller is not on its thread.
Qt::KeyboardModifiers HeldModifiers() {
    if (!OnGuiThread()) return Qt::NoModifier;
    return QGuiApplication::queryKeyboardModifiers();
}

}  // namespace

bool IsShiftDown() { return HeldModifiers().testFlag(Qt::ShiftModifier); }
bool IsCtrlDown() { return HeldModifiers().testFlag(Qt::ControlModifier); }
bool IsAltDown() { return HeldModifiers().testFlag(Qt::AltModifier); }
