#pragma once
// The main program's side of the browser recheck: RunEdgeHelper writes a job
// file into the temp folder, starts the helper program "bvedge" of the
// program folder on it, waits for the helper's marker and reads back the
// status code, the final URL, the header text and the page text. The helper
// runs in a process group of its own with its browser, and with a short
// private temporary folder of its own (short enough for the browser below
// it, named in a note inside it). Whatever ends the wait, the helper and its
// browser end before the job file, the marker and that temporary folder are
// deleted; the helper's browser-data folders go with CleanupEdgeCacheDirs
// once they are old enough and no job uses them.

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/my_timeout.h"

// Answers True when the caller no longer wants the result; an empty one
// never does.
using TEdgeAbortPredicate = std::function<bool()>;

// How long RunEdgeHelper waits for the helper's marker.
struct TEdgeHelperWait {
    // Counted from just after the helper's start.
    int timeoutSeconds = 60;
    // The clock of that deadline; empty = the system's tick count.
    TTickSource ticks;
};

// (url, out status code, out final URL, out header text, out page text,
// abort predicate).
using TEdgeHelperRunner =
    std::function<void(const std::string& url, std::int32_t& statusCode, std::string& finalUrl, std::string& headers,
                       std::string& page, const TEdgeAbortPredicate& aborted)>;

// Runs one recheck job. Sets the status to 0 and the texts to empty first;
// they stay so when the job file cannot be written (then no helper starts),
// the helper program is missing (its "File not found:" box shows), no marker
// came before the deadline, the helper ended without one, or `aborted`
// answered True (asked after every 10 ms wait). After its marker the helper
// gets a few seconds to close its browser before it is ended. Safe on any
// thread (up to 6 check workers at once); on the main thread the
// application's events are processed while it waits, elsewhere it only
// sleeps. A runner installed with SetEdgeHelperRunner takes the call's place.
void RunEdgeHelper(const std::string& url, std::int32_t& statusCode, std::string& finalUrl, std::string& headers,
                   std::string& page, const TEdgeAbortPredicate& aborted = {}, const TEdgeHelperWait& wait = {});

// RunEdgeHelper's own run of the helper program, whatever runner is
// installed: for a runner that wants the real helper with a wait of its own.
void RunEdgeHelperProgram(const std::string& url, std::int32_t& statusCode, std::string& finalUrl, std::string& headers,
                          std::string& page, const TEdgeAbortPredicate& aborted, const TEdgeHelperWait& wait);

// Installs the runner that RunEdgeHelper calls instead of the helper program
// (an empty function removes it) and returns the one it replaces. Not while
// a check runs.
TEdgeHelperRunner SetEdgeHelperRunner(TEdgeHelperRunner runner);

// Ends every helper program of this program's folder that runs a job of this
// instance's temp folder, and its browser, and waits (briefly) until they
// are gone. Helpers of another instance (other data folder) and copies
// elsewhere keep running. Shows nothing.
void KillStaleHelpers();

// Removes the browsers' temporary folders that jobs of this instance's temp
// folder left behind when the program was killed during a recheck, except
// those whose helper still runs. For the program's start, after
// KillStaleHelpers (the single-instance guard keeps any other program of
// the same data folder away). Shows nothing.
void RemoveLeftoverJobFolders();
