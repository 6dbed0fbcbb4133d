#pragma once
// The system's default beep.

#include <functional>

// Beeps while the sound flag of the module start-up is set.
void MyBeep();

// What a beep does; tests count beeps with it. An empty function restores
// QApplication::beep. Returns the previous.
using TBeeper = std::function<void()>;
TBeeper SetBeeper(TBeeper beeper);
