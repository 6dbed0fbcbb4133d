#pragma once
// Decoding of gzip, zlib and raw deflate response bodies over zlib's raw
// inflate.

#include <cstddef>
#include <string>
#include <string_view>

// The most bytes a response body ever decodes to. A body that would give more
// (a decompression bomb) is cut here.
inline constexpr std::size_t kMaxDecodedBodyBytes = 64 * 1024 * 1024;

// The decoded bytes of a gzip (RFC 1952), zlib (RFC 1950) or raw deflate
// (RFC 1951) body; the format is told from the first bytes by mask tests.
// Checksums are not verified: whatever inflate produced counts, also the part
// of a truncated or damaged body. At most kMaxDecodedBodyBytes are returned.
// Empty when nothing could be inflated (also for a body shorter than four
// bytes or than its header and trailer). Never throws.
std::string GUnzip(std::string_view body);
