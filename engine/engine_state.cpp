#include "engine/engine_state.h"

void TEngineState::Reset() {
    {
        TMyLockGuard lock(CheckLock);
        CheckAbortFlag = false;
    }
    // The bound grid and window are only let go: they belong to their owners.
    static_cast<TEngineValues&>(*this) = TEngineValues();
}

TEngineState& Engine() {
    static TEngineState state;
    return state;
}

void ResetEngineState() { Engine().Reset(); }
