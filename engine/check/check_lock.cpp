#include "engine/check/check_lock.h"

#include "engine/engine_state.h"

void SetCheckAbort(bool value) {
    TEngineState& state = Engine();
    TMyLockGuard lock(state.CheckLock);
    state.CheckAbortFlag = value;
}

bool IsCheckAborted() {
    TEngineState& state = Engine();
    TMyLockGuard lock(state.CheckLock);
    return state.CheckAbortFlag;
}
