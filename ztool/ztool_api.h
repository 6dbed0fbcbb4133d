#pragma once
// The one function of libztool.so, the program's own decoder library that
// ships beside the programs. Plain C linkage so the library's interface stays
// stable whatever compiler built either side.

#include <cstdint>

// The most bytes one call ever decodes. A body that would decode to more is
// cut here: the decoder stops, and never asks for a larger destination.
inline constexpr std::int32_t kZtoolMaxDecodedBytes = 64 * 1024 * 1024;

extern "C" {

// Decodes a Brotli stream.
// source/sourceLength: the compressed bytes.
// dest: a writable buffer of *destLength bytes (the capacity).
// Returns true when dest holds the decoded bytes; *destLength is then their
// count (the first kZtoolMaxDecodedBytes bytes when the stream holds more).
// Returns false with *destLength above the capacity passed when dest was too
// small: *destLength is then the size needed. Any other false result means the
// data could not be decoded (*destLength is 0).
// Safe to call from several threads at once on different buffers.
__attribute__((visibility("default"))) bool ZtoolDLL_DecompressBrotli(
    const void* source, std::int64_t sourceLength, void* dest, std::int32_t* destLength);
}
