#pragma once
// The developer log: on the maker's developer machine (DevMachine) log lines
// go into a shared-memory text buffer that a live viewer program reads, or
// into a fallback file when the buffer is not available; assertions log the
// caller's stack; caught exceptions go to the error log; messages are shown
// through the developer's message tool. Every layer from the foundation up
// may call it. On any other machine every call returns at once and nothing
// is created, written or started.
//
// The developer folder is ~/vurez: the viewer "tollav_qlog", the fallback
// file "qlog.qlog" and the message tool "tollav_qmsg".

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/elapsed_time.h"

// Appends "hh:nn:ss [<program>] " + the escaped text + CR LF to the shared
// buffer (see DebugLogLine), else to the fallback file. At most every 5
// seconds it checks that the viewer runs, and when it does not, writes the
// line to the fallback file as well and starts the viewer.
void DebugLog(std::string_view text);
// DebugLog of "[!] " + text.
void DebugLogError(std::string_view text);
// When the condition is false: shows the text through the message tool and
// logs an assertion block, the caller's stack and a line of 40 "*".
void DebugAssert(bool condition, std::string_view text);
// Starts the message tool with the text (double quotes made "_", white space
// collapsed) as its one quoted parameter.
void DebugMessage(std::string_view text);
// Hands a caught exception and a text (the failing step, or "") to the error
// log as a handled exception.
void DebugLogException(const std::exception& e, std::string_view text);
// True when the log viewer runs: another process holds its probe lock.
bool IsLogViewerRunning();

// What the debug log takes from its surroundings; tests replace them.
struct TDebugLogSeams {
    // Names the shared buffer and its mutex.
    std::string channel = "weqr3741636";
    // The lock the running viewer holds.
    std::string viewerProbe = "UQPMXQ_TGHK_83982";
    // The clock of the time stamps and the viewer probe; empty: local time.
    std::function<TDateTime()> now;
};
// Installs the seams and forgets the buffer object and the last viewer probe,
// as at the start of the process. Only while no thread logs.
void SetDebugLogSeams(TDebugLogSeams seams);
