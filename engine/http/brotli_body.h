#pragma once
// Decoding of Brotli response bodies through libztool.so.

#include <string>
#include <string_view>

// The decoded bytes of a Brotli body (at most kMaxDecodedBodyBytes: a body
// that decodes to more gives its first part). A body that holds "<html" or
// "<body" (ASCII case ignored) is plain HTML from a server that announced br,
// and comes back unchanged. Empty when the data cannot be decoded.
// Exceptions (out of memory) reach the caller.
std::string DecompressBrotli(std::string_view body);
