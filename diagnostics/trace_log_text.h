#pragma once
// The trace text (what the watchdog and the trace file hold) and the
// decoding of report name tokens on a developer machine.

#include <cstddef>
#include <string>
#include <string_view>

// Under TraceLock; '' before the tracer is initialised. With `full` the
// heading "===== TRACE-LOG =====" and, with `withSystemInfo`, the system
// information block; then the "===== THREADS =====" section when any thread
// is traced.
std::string BuildTraceText(bool withSystemInfo, bool full);

// On a developer machine (the developer password is set) rejoins name
// tokens that a line break split and replaces each "[$1:...]" and "[$2:...]"
// token by its name ("[UNKNOWN]" when it cannot be read). Elsewhere the text
// is returned unchanged.
std::string DecodeReportTokens(std::string_view text);
// The same with the password given (tests; '' returns the text unchanged).
// Linear in the text and the names put in; `steps`, when given, has the
// characters read and compared added to it.
std::string DecodeReportTokensWith(std::string_view text, std::string_view password, std::size_t* steps = nullptr);
