#pragma once
// Compressed bodies for the decoding tests, made with zlib and libbrotlienc.

#include <brotli/encode.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bvtest {

// Raw deflate (windowBits -15) of the data, fed in pieces of the data itself
// repeated `repeat` times (so a large body needs no large input buffer).
inline std::string RawDeflate(std::string_view data, int repeat = 1, int level = 6) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out;
    char buf[65536];
    for (int i = 0; i < repeat; ++i) {
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        zs.avail_in = static_cast<uInt>(data.size());
        const int flush = i + 1 == repeat ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buf);
            zs.avail_out = sizeof buf;
            rc = deflate(&zs, flush);
            out.append(buf, sizeof buf - zs.avail_out);
        } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }
    deflateEnd(&zs);
    return out;
}

// Raw deflate of the data repeated `repeat` times, compressed once: the data
// is deflated as one self-contained segment (full flush: byte-aligned, no
// references into earlier data) that is repeated, then the final block.
inline std::string RepeatedRawDeflate(std::string_view data, int repeat) {
    z_stream zs{};
    if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string segment;
    std::string tail;
    char buf[65536];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        deflate(&zs, Z_FULL_FLUSH);
        segment.append(buf, sizeof buf - zs.avail_out);
    } while (zs.avail_out == 0);
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = deflate(&zs, Z_FINISH);
        tail.append(buf, sizeof buf - zs.avail_out);
    } while (rc != Z_STREAM_END);
    deflateEnd(&zs);
    std::string out;
    out.reserve(segment.size() * static_cast<std::size_t>(repeat) + tail.size());
    for (int i = 0; i < repeat; ++i) out += segment;
    return out + tail;
}

inline void AppendLe32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct GzipOptions {
    std::string extra;    // FEXTRA payload (flag set when not empty)
    std::string name;     // FNAME (flag set when not empty)
    std::string comment;  // FCOMMENT
    bool headerCrc = false;
    bool wrongCrc = false;
};

inline std::string GzipWrap(std::string_view deflated, std::uint32_t crc, std::uint32_t isize,
                            const GzipOptions& o = {}) {
    std::string s;
    unsigned char flg = 0;
    if (o.headerCrc) flg |= 0x02;
    if (!o.extra.empty()) flg |= 0x04;
    if (!o.name.empty()) flg |= 0x08;
    if (!o.comment.empty()) flg |= 0x10;
    s += "\x1f\x8b\x08";
    s += static_cast<char>(flg);
    s += std::string("\x01\x02\x03\x04\x00\x03", 6);  // MTIME, XFL, OS
    if (!o.extra.empty()) {
        s += static_cast<char>(o.extra.size() & 0xFF);
        s += static_cast<char>(o.extra.size() >> 8);
        s += o.extra;
    }
    if (!o.name.empty()) s += o.name + '\0';
    if (!o.comment.empty()) s += o.comment + '\0';
    if (o.headerCrc) s += "\xAB\xCD";
    s += deflated;
    AppendLe32(s, o.wrongCrc ? crc ^ 0xFFFFFFFFu : crc);
    AppendLe32(s, isize);
    return s;
}

inline std::uint32_t Crc32Of(std::string_view data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline std::string Gzip(std::string_view data, const GzipOptions& o = {}) {
    return GzipWrap(RawDeflate(data), Crc32Of(data), static_cast<std::uint32_t>(data.size()), o);
}

// zlib format (RFC 1950) as compress2 writes it: 0x78 header, Adler-32 trailer.
inline std::string ZlibWrapped(std::string_view data) {
    uLongf len = compressBound(static_cast<uLong>(data.size()));
    std::string out(len, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &len,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  6) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(len);
    return out;
}

// Brotli of the data repeated `repeat` times, streamed.
inline std::string Brotli(std::string_view data, int repeat = 1, int quality = 5) {
    BrotliEncoderState* st = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    BrotliEncoderSetParameter(st, BROTLI_PARAM_QUALITY, static_cast<std::uint32_t>(quality));
    std::string out;
    for (int i = 0; i < repeat; ++i) {
        std::size_t availIn = data.size();
        const auto* nextIn = reinterpret_cast<const std::uint8_t*>(data.data());
        const BrotliEncoderOperation op =
            i + 1 == repeat ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
        for (;;) {
            std::size_t availOut = 0;
            if (!BrotliEncoderCompressStream(st, op, &availIn, &nextIn, &availOut, nullptr, nullptr))
                throw std::runtime_error("brotli");
            std::size_t size = 0;
            const std::uint8_t* p = BrotliEncoderTakeOutput(st, &size);
            out.append(reinterpret_cast<const char*>(p), size);
            if (availIn == 0 && !BrotliEncoderHasMoreOutput(st) &&
                (op != BROTLI_OPERATION_FINISH || BrotliEncoderIsFinished(st)))
                break;
        }
    }
    BrotliEncoderDestroyInstance(st);
    return out;
}

// A page-like text of about `bytes` bytes with varied words, so it compresses
// about as well as real HTML.
inline std::string SampleHtml(std::size_t bytes) {
    static const char* const words[] = {"link", "bookmark", "<a href=\"/x\">", "</a>", "page",
                                        "check", "<p>", "</p>", "status", "<div class=\"c\">",
                                        "</div>", "title", "host", "path", "query", "anchor"};
    std::string s = "<!DOCTYPE html><html><head><title>T</title></head><body>\n";
    std::uint32_t x = 12345;
    while (s.size() < bytes) {
        x = x * 1103515245u + 12345u;
        s += words[(x >> 16) % 16];
        s += ' ';
        if ((x >> 8) % 7 == 0) s += std::to_string(x % 100000) + "\n";
    }
    s += "</body></html>\n";
    return s;
}

}  // namespace bvtest
