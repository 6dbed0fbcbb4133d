/*
 * Picks a decoder from a small table by the normalized Content-Encoding value and runs it on the
 * body. The body is replaced only after a decoder has returned a non-empty result, so a failure at
 * any point leaves the received bytes in place. The outcome goes back to the caller as a log line.
 */
#include "engine/http/content_decoding.h"

#include <exception>
#include <string>

#include "engine/http/brotli_body.h"
#include "engine/http/gunzip.h"
#include "foundation/developer_log.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"

namespace {

struct Coding {
    const char* name;
    std::string (*decode)(std::string_view);
    const char* doneText;
    const char* failedText;
    const char* errorText;
    int errorLevel;
};

// gzip and deflate share GUnzip, which tells the format from the bytes themselves, so a server
// that names the wrong one of the two does no harm.
const Coding kCodings[] = {
    {"gzip", GUnzip, "ZOV> Decode page from GZIP format", "ZOV> Could not decode GZIP: ",
     "ZOV> Error: Could not decode page from GZIP format", 6},
    {"br", DecompressBrotli, "ZOV> Decode page from Brotli format",
     "ZOV> Could not decode BROTLI: ", "ZOV> Error: Could not decode page from Brotli format", 6},
    {"deflate", GUnzip, "ZOV> Decode page (DEFLATE format)", "ZOV> Could not decode DEFLATE: ",
     "ZOV> Error: Could not decode page from DEFLATE format", 7},
};

}  // namespace

std::optional<TContentDecodingLog> DecodeContentBody(std::string_view contentEncoding,
                                                     std::string& body, std::string_view url) {
    const std::string coding = AsciiLowerCase(TrimText(contentEncoding));
    for (const Coding& c : kCodings) {
        if (coding != c.name) continue;
        try {
            std::string decoded = c.decode(body);
            // An empty body also ends here: nothing decoded counts as a failure.
            if (decoded.empty()) return TContentDecodingLog{0, c.failedText + std::string(url)};
            body = std::move(decoded);
            return TContentDecodingLog{0, c.doneText};
        } catch (const std::exception& e) {
            // GUnzip handles its own exceptions, so of the two decoders only DecompressBrotli
            // brings one here.
            DebugLogException(e, c.name);
            return TContentDecodingLog{c.errorLevel, c.errorText};
        }
    }
    return std::nullopt;
}
