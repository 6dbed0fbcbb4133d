// libztool.so: Brotli decoding over libbrotli's streaming decoder. The
// streaming interface tells a corrupt stream (an error) from a destination
// that is merely too small (more output pending), which the one-shot call
// cannot; when the destination is too small the rest is decoded into a
// scratch block only to count the size needed.

#include "ztool/ztool_api.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

constexpr std::size_t kScratchBytes = 64 * 1024;

}  // namespace

extern "C" bool ZtoolDLL_DecompressBrotli(const void* source, std::int64_t sourceLength,
                                          void* dest, std::int32_t* destLength) {
    if (destLength == nullptr) return false;
    const std::int32_t capacity = std::max<std::int32_t>(*destLength, 0);
    *destLength = 0;
    if (source == nullptr || sourceLength <= 0) return false;
    if (dest == nullptr && capacity > 0) return false;

    DecoderPtr state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state) return false;

    const auto cap = static_cast<std::size_t>(kZtoolMaxDecodedBytes);
    const std::size_t limit = std::min(static_cast<std::size_t>(capacity), cap);

    std::size_t availIn = static_cast<std::size_t>(sourceLength);
    const auto* nextIn = static_cast<const std::uint8_t*>(source);
    std::size_t availOut = limit;
    auto* nextOut = static_cast<std::uint8_t*>(dest);

    // First pass: straight into the caller's buffer.
    BrotliDecoderResult r = BrotliDecoderDecompressStream(state.get(), &availIn, &nextIn,
                                                          &availOut, &nextOut, nullptr);
    std::size_t produced = limit - availOut;
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
        *destLength = static_cast<std::int32_t>(produced);
        return true;
    }
    if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return false;  // corrupt or cut short

    if (produced >= cap) {
        // The stream holds more than we ever decode: keep the first part.
        *destLength = static_cast<std::int32_t>(produced);
        return true;
    }

    // The buffer is full but the stream goes on: count the rest to report the
    // size needed, up to the cap. A stream that turns out corrupt is an error.
    auto scratch = std::make_unique_for_overwrite<std::uint8_t[]>(kScratchBytes);
    for (;;) {
        availOut = std::min(kScratchBytes, cap - produced);
        nextOut = scratch.get();
        const std::size_t before = availOut;
        r = BrotliDecoderDecompressStream(state.get(), &availIn, &nextIn, &availOut, &nextOut,
                                          nullptr);
        produced += before - availOut;
        if (r == BROTLI_DECODER_RESULT_SUCCESS) break;
        if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return false;
        if (produced >= cap) break;
    }
    if (produced == limit) {
        // Nothing followed after all: the caller's buffer holds the whole output.
        *destLength = static_cast<std::int32_t>(produced);
        return true;
    }
    *destLength = static_cast<std::int32_t>(produced);
    return false;
}
