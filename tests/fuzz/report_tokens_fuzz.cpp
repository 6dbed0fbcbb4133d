// The report tokens of a pasted error report: rejoining split tokens and
// decoding the "[$1:...]" and "[$2:...]" names with the developer password,
// and the checked values of the trace log, all in time linear in the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "diagnostics/report_codecs.h"
#include "diagnostics/trace_log_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = bvfuzz::AsText(data, size);
    DecodeReportTokensWith(text, "fuzz password");
    BV_FUZZ_CHECK(DecodeReportTokensWith(text, "") == text);
    DecodeDeveloperToken(text, "fuzz password");
    TraceReadChecked(text);
    BV_FUZZ_CHECK(TraceReadChecked(TraceMakeChecked(text)) == text);
    BV_FUZZ_CHECK(Base64Decode(Base64Encode(text)) == text);
    return 0;
}
