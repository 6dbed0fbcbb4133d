#include "engine/check/check_lock.h"

#include "engine/engine_state.h"

void SetCheckAbort(bool value) {
    TEngineState& state = Engine();
    TMyLockGuard lock(state.CheckLock);
    state.CheckAbortFlag = value;
    state.CheckAbortMayBeSet.store(value, std::memory_order_release);
}

bool IsCheckAborted() {
    TEngineState& state = Engine();
    // The flag is False and no SetCheckAbort has finished since that made it
    // True: the lock would show the same.
    if (!state.CheckAbortMayBeSet.load(std::memory_order_acquire)) return false;
    TMyLockGuard lock(state.CheckLock);
    return state.CheckAbortFlag;
}
