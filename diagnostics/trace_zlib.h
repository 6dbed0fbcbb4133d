#pragma once
// zlib decompression of a byte string (zlib format with its 2-byte header).

#include <string>
#include <string_view>

// '' for empty input and for any error; bytes after the end of the zlib
// stream are ignored.
std::string ZlibDecompressString(std::string_view bytes);
