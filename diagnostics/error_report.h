#pragma once
// The text of an error report: header, system information, the exception's
// class and message, the raising thread with the code addresses of the
// exception, and the list of traced threads. Code addresses of the own
// program are named from its address map where one is available.

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/exception_capture.h"

// The report for an exception (none: no exception block), built on the
// thread that raised it; ends with one CRLF.
std::string BuildErrorLog(const TExceptionInfo* E);

// Where a report comes from. BuildErrorLog takes it from the calling thread;
// a report built on behalf of another process (one that died of a fatal
// signal) gives that process's values.
struct TReportOrigin {
    std::string systemInfo;  // the lines of BuildSystemInfo
    std::uint32_t threadId = 0;
    bool mainThread = false;
    std::string threadName;      // the thread's name token ('' for none)
    std::string threadsSection;  // the THREADS section's body ('' for none)
};
std::string BuildErrorLogFor(const TExceptionInfo* E, const TReportOrigin& origin);

// Puts names behind the address lines of a report or stack text: a line
// "$<address>" becomes "  $<address> <name>" (the name is '' without a map
// or for an address outside the own program); a line "[x00000001<8 hex>]..."
// becomes its bracket, a blank and the name when the map knows the address.
// Every line of the result ends with CRLF.
std::string SymbolizeText(std::string_view text);
// The map's "unit (line) - procedure" for an address text, decoded on a
// developer machine and trimmed; '' for an empty address or without a map.
std::string LookupAddressName(std::string_view address);
// The second naming pass of a developer machine over a map text of the
// outside map tool: lines "$0000..." use their first 17 characters as the
// address, and a line is rewritten only when a name was found.
std::string SymbolizeWithMapText(std::string_view text, std::string_view mapText);

// Developer mode only ('' elsewhere): the return addresses of the caller's
// frames, at most 20, as "  $<16 hex digits>" lines, named where possible.
std::string GetCallerStack();

// "  $" + 16 upper-case hexadecimal digits.
std::string AddressLine(std::uint64_t address);
