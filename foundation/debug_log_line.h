#pragma once
// The text of one debug-log line: time stamp, program name and the escaped
// text.

#include <string>
#include <string_view>

#include "foundation/elapsed_time.h"

// Six digits hhnnss of the time of day; "" for the zero date-time.
std::string TimeToHhnnss(TDateTime t);

// "hh:nn:ss [" + program + "] " + the text, without a line end. A text above
// 1000 bytes becomes "Size>1000[!]: " + its first 1000 bytes; bytes below 32
// but CR and LF become "#" + their decimal value, and a no-break space
// (U+00A0) becomes "#160".
std::string DebugLogLine(TDateTime now, std::string_view program, std::string_view text);
