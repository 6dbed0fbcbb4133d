/*
 * Inflates a zlib stream held in memory, piece by piece through a 64 KB stack buffer.
 */
#include "diagnostics/trace_zlib.h"

#include <zlib.h>

#include <climits>

std::string ZlibDecompressString(std::string_view bytes) {
    // avail_in is a 32-bit uInt, so a larger size would be cut by the cast below.
    if (bytes.empty() || bytes.size() > UINT_MAX) return {};
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // avail_out is the space left unused, so the difference is what this round produced.
        out.append(buf, sizeof buf - zs.avail_out);
        // No progress with all input used: the stream is cut short.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    // Output gathered before an error is dropped, so callers never get a partial text.
    return rc == Z_STREAM_END ? out : std::string();
}
