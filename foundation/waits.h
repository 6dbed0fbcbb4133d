#pragma once
// Waiting while the user interface keeps running.

// Sleeps 1 ms at a time and processes all pending Qt events until `ms`
// milliseconds (below 1 counts as 1) have passed. Main thread only: code that
// the events re-enter must tolerate it.
void SleepWithMessages(int ms);
