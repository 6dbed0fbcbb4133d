#pragma once
// Start-up and shut-down of the foundation's general routines and the little
// process-wide state they keep.

#include <functional>

#include "foundation/critical_section.h"

// Runs the start-up steps once per process; later calls return at once.
// Call after BuildLowerCaseTable, on the main thread.
void MyToolInit();
// Runs the shut-down steps when started.
void MyToolDone();
// True between MyToolInit and MyToolDone.
bool MyToolStarted();

// True when the developer files ~/vurez/tollav_qlog and ~/vurez/tollav.ini
// both existed at start-up. False before MyToolInit.
bool DevMachine();
// The developer test, separate so the diagnostics can share the rule.
bool DevMachineFilesExist();

// The module lock guarding the file routines and UniqueTimestamp.
// Created by MyToolInit; exists for the rest of the process afterwards.
TMyCriticalSection& MyToolLock();

// Whether MyBeep may sound (set at start-up, never cleared).
bool MyToolSoundEnabled();

// The time-stamp counter of UniqueTimestamp (1 after start-up).
int& MyToolTimestampCounter();

// Hooks that later modules fill: the label-height cache reset and the
// developer's IDE test. Both run from MyToolInit.
void SetMyToolInitHooks(std::function<void()> resetLabelHeight,
                        std::function<void()> computeIdeRunning);

// The calling thread is the process's main thread: the thread of start-up,
// which ran the static initialisation and runs main(). The one test of the
// whole system for "main thread"; it holds before MyToolInit and before any
// application object exists.
bool IsMainThread();

// Ends the process at once with exit code 0: nothing is flushed or saved.
[[noreturn]] void TerminateSelf();
