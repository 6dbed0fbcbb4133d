#include "engine/http/gunzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>

#include "foundation/developer_log.h"

namespace {

// Upper bound of deflate's compression ratio (a little above 1032:1); a
// gzip size field that claims more than this is not trusted as a size hint.
constexpr std::size_t kMaxDeflateRatio = 1040;

std::uint32_t ReadLe32(std::string_view s, std::size_t pos) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos + 3])) << 24;
}

struct InflateStream {
    z_stream zs{};
    bool open = false;
    InflateStream() { open = inflateInit2(&zs, -15) == Z_OK; }
    ~InflateStream() {
        if (open) inflateEnd(&zs);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

// Where the deflate data lies in the body, and the gzip size field when there
// is one.
struct DeflateSpan {
    bool ok = false;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t sizeHint = 0;
};

std::size_t SkipPastZero(std::string_view body, std::size_t pos) {
    if (pos >= body.size()) return body.size();
    const std::size_t zero = body.find('\0', pos);
    return zero == std::string_view::npos ? body.size() : zero + 1;
}

DeflateSpan LocateDeflateData(std::string_view body) {
    DeflateSpan span;
    if (body.size() < 4) return span;
    const std::uint32_t a = ReadLe32(body, 0);
    std::size_t pos = 0;
    std::size_t end = body.size();
    if ((a & 0x88B1F) == 0x88B1F) {
        // gzip: ID1 ID2 CM FLG, MTIME (4), XFL and OS, then the optional fields.
        const auto flg = static_cast<unsigned char>(body[3]);
        pos = 4 + 4 + 2;
        if (flg & 0x04) {  // FEXTRA
            if (pos + 2 > body.size()) return span;
            const std::size_t xlen = static_cast<unsigned char>(body[pos]) |
                                     static_cast<std::size_t>(static_cast<unsigned char>(body[pos + 1])) << 8;
            pos += 2 + xlen;
        }
        if (flg & 0x08) pos = SkipPastZero(body, pos);  // FNAME
        if (flg & 0x10) pos = SkipPastZero(body, pos);  // FCOMMENT
        if (flg & 0x02) pos += 2;                       // FHCRC, not verified
        if (body.size() < 8) return span;
        end = body.size() - 8;  // CRC-32 and ISIZE
        span.sizeHint = ReadLe32(body, end + 4);
    } else if ((a & 0x78) == 0x78) {
        // zlib: CMF FLG, a dictionary id with FDICT; the Adler-32 at the end.
        pos = (static_cast<unsigned char>(body[1]) & 0x20) ? 6 : 2;
        end = body.size() - 4;
    }
    if (pos > end) return span;
    span.ok = true;
    span.start = pos;
    span.end = end;
    const std::size_t plausible = (end - pos) * kMaxDeflateRatio + 64;
    span.sizeHint = std::min(span.sizeHint, plausible);
    return span;
}

std::string Inflate(std::string_view data, std::size_t streamSize, std::size_t sizeHint) {
    InflateStream stream;
    if (!stream.open) return {};
    z_stream& zs = stream.zs;

    // The first block: the input size rounded up to 256 bytes (or the size
    // the gzip trailer names); then the block doubles, up to the cap.
    const std::size_t step = std::max<std::size_t>((streamSize + 255) / 256 * 256, 256);
    std::size_t capacity = std::min(std::max(step, sizeHint), kMaxDecodedBodyBytes);
    std::string out;
    out.resize(capacity);

    const auto* next = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t remainingIn = data.size();
    std::size_t produced = 0;
    for (;;) {
        if (zs.avail_in == 0 && remainingIn > 0) {
            zs.next_in = const_cast<unsigned char*>(next);
            zs.avail_in = static_cast<uInt>(std::min<std::size_t>(remainingIn, UINT_MAX));
            next += zs.avail_in;
            remainingIn -= zs.avail_in;
        }
        if (produced == capacity) {
            if (capacity >= kMaxDecodedBodyBytes) break;  // a bomb: keep the first part
            capacity = std::min(capacity * 2, kMaxDecodedBodyBytes);
            out.resize(capacity);
        }
        zs.next_out = reinterpret_cast<unsigned char*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity - produced, UINT_MAX));
        const uInt before = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        // Z_STREAM_END at the end of the data, Z_BUF_ERROR for data that stops
        // early, anything else for bad data: keep what was produced.
        if (rc != Z_OK) break;
    }
    out.resize(produced);
    return out;
}

}  // namespace

std::string GUnzip(std::string_view body) {
    try {
        const DeflateSpan span = LocateDeflateData(body);
        if (!span.ok) {
            DebugLog("GUnzip: body too short for its header or trailer");
            return {};
        }
        return Inflate(body.substr(span.start, span.end - span.start), span.end, span.sizeHint);
    } catch (const std::exception& e) {
        DebugLogException(e, "GUnzip");
        return {};
    }
}
