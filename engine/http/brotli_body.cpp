#include "engine/http/brotli_body.h"

#include <algorithm>
#include <cstdint>

#include "engine/http/decode_buffer.h"
#include "engine/http/gunzip.h"
#include "foundation/string_routines.h"
#include "ztool/ztool_api.h"

static_assert(kMaxDecodedBodyBytes == static_cast<std::size_t>(kZtoolMaxDecodedBytes),
              "the library and the client cut bodies at the same size");

namespace {

// One call into the library with a fresh destination of the given capacity.
// The destination is not cleared: the library writes what it reports.
bool DecodeInto(std::string_view body, std::int32_t capacity, std::string& result,
                std::int32_t& length) {
    TDecodeBuffer dest(static_cast<std::size_t>(capacity));
    length = capacity;
    if (!ZtoolDLL_DecompressBrotli(body.data(), static_cast<std::int64_t>(body.size()), dest.Data(),
                                   &length)) {
        return false;
    }
    result.assign(dest.Data(), static_cast<std::size_t>(length));
    return true;
}

}  // namespace

std::string DecompressBrotli(std::string_view body) {
    if (ContainsText(body, "<html") || ContainsText(body, "<body")) return std::string(body);

    // First guess: 20 times the body, computed in 64 bits; the library never
    // needs more than the cap, so neither guess can overflow its 32-bit length.
    const std::uint64_t guess = static_cast<std::uint64_t>(body.size()) * 20;
    const auto capacity = static_cast<std::int32_t>(
        std::min<std::uint64_t>(guess, static_cast<std::uint64_t>(kZtoolMaxDecodedBytes)));

    std::string result;
    std::int32_t length = 0;
    if (DecodeInto(body, capacity, result, length)) return result;
    if (length > capacity) {
        // The destination was too small; length is the size needed (one retry).
        const std::int32_t retryCapacity = length + 10;
        if (DecodeInto(body, retryCapacity, result, length)) return result;
    }
    return {};
}
