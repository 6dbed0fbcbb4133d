// The decoding of response bodies by their Content-Encoding: gzip, zlib and
// raw deflate over zlib, Brotli over libztool. Whatever the body, the decoded
// text stays within the cap.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <iterator>
#include <new>
#include <string>

#include "engine/http/brotli_body.h"
#include "engine/http/content_decoding.h"
#include "engine/http/gunzip.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = bvfuzz::AsText(data, size);
    BV_FUZZ_CHECK(GUnzip(body).size() <= kMaxDecodedBodyBytes);
    try {
        BV_FUZZ_CHECK(DecompressBrotli(body).size() <= kMaxDecodedBodyBytes);
    } catch (const std::bad_alloc&) {
        // Out of memory reaches the caller by design.
    }
    // The first byte picks the announced coding.
    static constexpr std::string_view kCodings[] = {"gzip", "br", "deflate", " GZip ", "x-gzip", "identity"};
    const std::string_view coding = size > 0 ? kCodings[data[0] % std::size(kCodings)] : "gzip";
    std::string decoded(body);
    DecodeContentBody(coding, decoded, "https://www.example.test/");
    BV_FUZZ_CHECK(decoded.size() <= std::max(kMaxDecodedBodyBytes, body.size()));
    return 0;
}
