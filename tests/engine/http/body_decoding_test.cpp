// Decoding of gzip, zlib, raw deflate and Brotli bodies, the dispatch by
// Content-Encoding with its log lines, and the size cap against bombs.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "body_fixtures.h"
#include "engine/http/brotli_body.h"
#include "engine/http/content_decoding.h"
#include "engine/http/gunzip.h"
#include "ztool/ztool_api.h"

using namespace bvtest;

namespace {

// Round-trips bodies compressed in memory through three layers of decoding. GUnzip and
// DecompressBrotli return the decoded text, or an empty string when nothing usable comes out;
// DecodeContentBody picks a decoder by the coding name, rewrites the body in place and returns a
// log line; the Ztool call fills a buffer of the caller. Usually the shared page is compressed by
// a fixture and the result compared with it, while other tests feed cut, corrupt, mislabelled or
// hugely inflating input.
const std::string kPage = SampleHtml(20000);
// Failure log lines end in this address, so the expected texts of the dispatch table have to
// change with it.
const char* const kUrl = "https://example.com/page.html";

}  // namespace

TEST(GUnzipTest, GzipHeaderFieldsAreSkipped) {
    auto options = [](std::string extra, std::string name, std::string comment, bool headerCrc,
                      bool wrongCrc) {
        GzipOptions o;
        o.extra = std::move(extra);
        o.name = std::move(name);
        o.comment = std::move(comment);
        o.headerCrc = headerCrc;
        o.wrongCrc = wrongCrc;
        return o;
    };
    struct Case {
        const char* label;
        GzipOptions options;
    };
    // The FEXTRA payload needs its explicit length 8: it holds a NUL, and without the length the
    // string would end after three bytes. The fixture writes a fixed header CRC and, in the last
    // row, inverts the trailer's CRC; the page is expected all the same, so a checksum mismatch
    // must not reject a body.
    const Case cases[] = {
        {"plain", options("", "", "", false, false)},
        {"FNAME", options("", "page.html", "", false, false)},
        {"FCOMMENT", options("", "", "a comment", false, false)},
        {"FEXTRA", options(std::string("AB\x04\x00wxyz", 8), "", "", false, false)},
        {"FHCRC", options("", "", "", true, false)},
        {"all four", options("xy", "n.html", "c", true, false)},
        {"wrong CRC", options("", "n.html", "", false, true)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GUnzip(Gzip(kPage, c.options)), kPage) << c.label;
    }
}

TEST(GUnzipTest, ZlibAndRawDeflate) {
    EXPECT_EQ(GUnzip(ZlibWrapped(kPage)), kPage);
    EXPECT_EQ(GUnzip(RawDeflate(kPage)), kPage);

    // A zlib header with FDICT carries a 4-byte dictionary id before the data.
    const std::string deflated = RawDeflate(kPage);
    // 0x78BB has the FDICT bit 0x20 set and is a multiple of 31 (997 * 31 = 30907), as a zlib
    // header must be. "DICT" and "ADLR" only fill the places of the dictionary id and the Adler-32
    // checksum; the data itself refers to no dictionary.
    std::string fdict = std::string("\x78\xBB", 2) + "DICT" + deflated + "ADLR";
    EXPECT_EQ(GUnzip(fdict), kPage);
}

TEST(GUnzipTest, TruncatedGzipGivesItsInflatedPart) {
    const std::string full = Gzip(kPage);
    // The cut removes the trailer too, so the last four bytes are now compressed data and any size
    // read from them is arbitrary.
    const std::string cut = full.substr(0, full.size() / 2);
    const std::string part = GUnzip(cut);
    ASSERT_FALSE(part.empty());
    EXPECT_LT(part.size(), kPage.size());
    EXPECT_EQ(kPage.compare(0, part.size(), part), 0) << "the part is a prefix of the page";
}

TEST(GUnzipTest, UnusableBodiesGiveNothing) {
    EXPECT_EQ(GUnzip(""), "");
    EXPECT_EQ(GUnzip("\x1f\x8b"), "");                           // shorter than four bytes
    // The length 6 keeps the two NULs in the string. The input ends even before the ten-byte fixed
    // header is complete.
    EXPECT_EQ(GUnzip(std::string("\x1f\x8b\x08\x04\0\0", 6)), "");  // FEXTRA cut off
    EXPECT_EQ(GUnzip("this is plain text, not deflate at all"), "");
}

TEST(GUnzipTest, SizeHintOfTheTrailerIsOnlyAHint) {
    // A gzip whose size field lies (too small, too large) still decodes whole.
    const std::string deflated = RawDeflate(kPage);
    EXPECT_EQ(GUnzip(GzipWrap(deflated, Crc32Of(kPage), 10)), kPage);
    // This size is 16 bytes short of 4 GiB, so it must neither be taken as the length of the
    // result nor make the decoding fail.
    EXPECT_EQ(GUnzip(GzipWrap(deflated, Crc32Of(kPage), 0xFFFFFFF0u)), kPage);
}

TEST(BrotliTest, DecodesWhatLibbrotliencMade) {
    EXPECT_EQ(DecompressBrotli(Brotli(kPage)), kPage);
}

TEST(BrotliTest, PlainHtmlComesBackUnchanged) {
    const std::string html = "<HTML><p>not compressed at all</p></HTML>";
    EXPECT_EQ(DecompressBrotli(html), html);
    // A tag in the middle of the text, in mixed case, is enough for the input to count as HTML.
    EXPECT_EQ(DecompressBrotli("x <Body> y"), "x <Body> y");
}

TEST(BrotliTest, CorruptOrEmptyGivesNothing) {
    std::string corrupt = Brotli(kPage);
    // Unlike a truncated gzip, half a Brotli stream gives nothing at all, not its decoded
    // beginning.
    corrupt.resize(corrupt.size() / 2);
    EXPECT_EQ(DecompressBrotli(corrupt), "");
    EXPECT_EQ(DecompressBrotli(""), "");
    EXPECT_EQ(DecompressBrotli(std::string(300, '\xFF')), "");
}

TEST(BrotliTest, OutputAboveTwentyTimesTheInputTakesTheRetry) {
    // Zeros compress far better than 20:1, so the first guess is too small.
    const std::string zeros(3 * 1000 * 1000, '\0');
    const std::string packed = Brotli(zeros);
    // Guards the premise: the 3,000,000 zeros must pack into fewer than 150,000 bytes, or the
    // first guess would already be large enough.
    ASSERT_LT(packed.size() * 20, zeros.size());
    EXPECT_EQ(DecompressBrotli(packed), zeros);
}

TEST(BrotliTest, HugeBodyDoesNotOverflowTheFirstGuess) {
    // 20 times 120 MB does not fit in 32 bits.
    const std::string garbage(120u * 1000 * 1000, '\x7F');
    // The product is 2,400,000,000, above the signed 32-bit maximum of 2,147,483,647, so computed
    // in that type it would overflow.
    EXPECT_EQ(DecompressBrotli(garbage), "");
}

TEST(BrotliTest, SixThreadsDecodeAtOnce) {
    // Up to six checks run at once, each decoding its own body.
    const std::string packed = Brotli(kPage);
    const std::string zeros(2 * 1000 * 1000, '\0');
    const std::string packedZeros = Brotli(zeros);
    // Elements of a vector of int can be written by different threads at once; vector<bool> packs
    // its elements into shared bytes and would race here.
    std::vector<int> ok(6, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run; the rest is shared by reference and must outlive the joins.
        threads.emplace_back([&, t] {
            bool good = true;
            for (int i = 0; i < 20; ++i) {
                // Even threads decode the page and odd ones the highly compressible zeros, so
                // small and large outputs are produced side by side.
                good = good && (t % 2 == 0 ? DecompressBrotli(packed) == kPage
                                           : DecompressBrotli(packedZeros) == zeros);
            }
            ok[static_cast<std::size_t>(t)] = good ? 1 : 0;
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(ok, std::vector<int>(6, 1));
}

TEST(ZtoolLibraryTest, ReportsTheSizeNeededAndTellsCorruptData) {
    const std::string packed = Brotli(kPage);
    std::string dest(100, '\0');
    std::int32_t len = 100;
    // The length goes in as the capacity of the buffer and, when that is too small, comes back as
    // the size needed.
    EXPECT_FALSE(ZtoolDLL_DecompressBrotli(packed.data(), static_cast<std::int64_t>(packed.size()),
                                           dest.data(), &len));
    EXPECT_EQ(len, static_cast<std::int32_t>(kPage.size()));

    dest.assign(kPage.size(), '\0');
    len = static_cast<std::int32_t>(dest.size());
    ASSERT_TRUE(ZtoolDLL_DecompressBrotli(packed.data(), static_cast<std::int64_t>(packed.size()),
                                          dest.data(), &len));
    EXPECT_EQ(dest.substr(0, static_cast<std::size_t>(len)), kPage);

    // A corrupt stream is not mistaken for a small buffer.
    std::string corrupt = packed;
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() / 2 + 1] ^= 0x33;
    dest.assign(16, '\0');
    len = 16;
    EXPECT_FALSE(ZtoolDLL_DecompressBrotli(corrupt.data(), static_cast<std::int64_t>(corrupt.size()),
                                           dest.data(), &len));
    // Both failures return false, so only the length tells them apart: above the capacity means a
    // larger buffer will help, otherwise the data is corrupt.
    EXPECT_LE(len, 16);
}

TEST(ContentDecodingTest, DispatchByCodingWithItsLogLines) {
    struct Case {
        const char* coding;
        std::string body;
        bool decoded;
        const char* line;
    };
    // Codings match regardless of case and surrounding spaces, and "deflate" covers both
    // zlib-wrapped and raw data. An empty gzip body counts as a failure.
    const Case cases[] = {
        {"gzip", Gzip(kPage), true, "ZOV> Decode page from GZIP format"},
        {" GZIP ", Gzip(kPage), true, "ZOV> Decode page from GZIP format"},
        {"deflate", ZlibWrapped(kPage), true, "ZOV> Decode page (DEFLATE format)"},
        {"Deflate", RawDeflate(kPage), true, "ZOV> Decode page (DEFLATE format)"},
        {"br", Brotli(kPage), true, "ZOV> Decode page from Brotli format"},
        {"gzip", "", false, "ZOV> Could not decode GZIP: https://example.com/page.html"},
        {"deflate", "not deflate data", false,
         "ZOV> Could not decode DEFLATE: https://example.com/page.html"},
        {"br", "not brotli", false, "ZOV> Could not decode BROTLI: https://example.com/page.html"},
    };
    for (const Case& c : cases) {
        std::string body = c.body;
        const auto log = DecodeContentBody(c.coding, body, kUrl);
        ASSERT_TRUE(log.has_value()) << c.coding;
        EXPECT_EQ(log->text, c.line) << c.coding;
        EXPECT_EQ(log->level, 0) << c.coding;
        // A failed decode must leave the body exactly as it was received.
        EXPECT_EQ(body, c.decoded ? kPage : c.body) << c.coding;
    }
}

TEST(ContentDecodingTest, OtherCodingsLeaveTheBodyAlone) {
    const std::string gz = Gzip(kPage);
    // The body is real gzip, so a wrong match would change it. Neither the alias "x-gzip" nor a
    // list of codings is decoded.
    for (const char* coding : {"x-gzip", "gzip, br", "", "identity", "compress"}) {
        std::string body = gz;
        EXPECT_FALSE(DecodeContentBody(coding, body, kUrl).has_value()) << coding;
        EXPECT_EQ(body, gz) << coding;
    }
}

TEST(ContentDecodingTest, BrBodyHoldingHtmlStaysWithTheSuccessLine) {
    std::string body = "<!doctype html><HTML><body>plain</body></HTML>";
    const std::string original = body;
    const auto log = DecodeContentBody("br", body, kUrl);
    ASSERT_TRUE(log.has_value());
    // The Brotli decoder hands HTML back as its result, and a result that is not empty is logged
    // as a success.
    EXPECT_EQ(log->text, "ZOV> Decode page from Brotli format");
    EXPECT_EQ(body, original);
}

TEST(ContentDecodingTest, GzipBombStopsAtTheCap) {
    // About 1 MB of gzip that would inflate to 1 GB of zeros.
    const std::string block(1 << 20, '\0');
    const std::string bomb =
        GzipWrap(RepeatedRawDeflate(block, 1024), 0, static_cast<std::uint32_t>(1u << 30));
    // Keeps the input small: 1024 copies of 1 MiB make the 1 GiB that the size field states, yet
    // the body stays below 2 MiB.
    ASSERT_LT(bomb.size(), 2u << 20);

    std::string body = bomb;
    const auto log = DecodeContentBody("gzip", body, kUrl);
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(log->text, "ZOV> Decode page from GZIP format");
    // Reaching the cap is no failure: the body is cut to exactly this size and the success line is
    // still logged.
    ASSERT_EQ(body.size(), kMaxDecodedBodyBytes);
    EXPECT_EQ(body.find_first_not_of('\0'), std::string::npos);

    // The same without the size field's help, and as raw deflate.
    EXPECT_EQ(GUnzip(RepeatedRawDeflate(block, 100)).size(), kMaxDecodedBodyBytes);
}

TEST(ContentDecodingTest, BrotliBombStopsAtTheCap) {
    const std::string block(1 << 20, '\0');
    const std::string bomb = Brotli(block, 100, 1);  // 100 MB of zeros
    std::string body = bomb;
    const auto log = DecodeContentBody("br", body, kUrl);
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(log->text, "ZOV> Decode page from Brotli format");
    EXPECT_EQ(body.size(), kMaxDecodedBodyBytes);

    // The library never asks for more than the cap.
    std::string dest(64, '\0');
    std::int32_t len = 64;
    EXPECT_FALSE(ZtoolDLL_DecompressBrotli(bomb.data(), static_cast<std::int64_t>(bomb.size()),
                                           dest.data(), &len));
    // The stream holds 104,857,600 bytes, but the size reported as needed is limited, so a caller
    // that allocates by it stays within the cap.
    EXPECT_EQ(len, kZtoolMaxDecodedBytes);
}
