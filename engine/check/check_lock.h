#pragma once
// The abort flag of the running check, guarded by CheckLock: the main thread
// writes it, the workers and the helper runner read it.

// Enters CheckLock, stores the value, leaves.
void SetCheckAbort(bool value);
// Enters CheckLock, reads the value, leaves.
bool IsCheckAborted();
