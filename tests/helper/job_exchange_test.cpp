/*
 * Checks the formats in which the helper and its runner exchange a job through one ini file. The
 * job is read as cache folder and URL, and the result later replaces it in the same file, with a
 * marker file beside it. Headers and page travel as checked values: Base64 over the text's CRC, a
 * colon and the text, so damage shows on decoding.
 */
#include "helper/job_exchange.h"

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/report_codecs.h"
#include "foundation/crc32.h"
#include "foundation/simple_ini.h"
#include "support/test_support.h"

namespace {

using bvtest::ReadFileBytes;
using bvtest::WriteFileBytes;

TEST(CheckedValue, EncodesCrcColonAndBytes) {
    // The Base64 holds "891568578:abc", with the CRC in decimal.
    EXPECT_EQ(EncodeCrcBase64("abc"), "ODkxNTY4NTc4OmFiYw==");
    // The empty text has an empty CRC, not "0".
    EXPECT_EQ(EncodeCrcBase64(""), "Og==");
    EXPECT_EQ(DecodeCheckedValue("Og=="), "");
    EXPECT_EQ(EncodeCheckedValue("abc"), EncodeCrcBase64("abc"));
}

TEST(CheckedValue, LargeUtf8TextRoundTripsWithoutLineBreaks) {
    std::string text;
    while (text.size() < 1024 * 1024)
        text +=
            "Gr\xC3\xBC\xC3\x9F"
            "e \\ \r\n\xE2\x82\xAC\t\"x\"\n";
    const std::string encoded = EncodeCheckedValue(text);
    // The ini file keeps one value per line, so a break inside the Base64 would cut the value
    // short.
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
    // Base64 gives 4 characters for each 3 bytes begun. For "abc" that is 9 digits, a colon and 3
    // bytes: (13 + 2) / 3 * 4 = 20.
    EXPECT_EQ(encoded.size(), (Crc32Text(text).size() + 1 + text.size() + 2) / 3 * 4);
    EXPECT_EQ(DecodeCheckedValue(encoded), text);
}

TEST(CheckedValue, ValueWithoutColonOrWithWrongCrcDecodesToEmpty) {
    EXPECT_EQ(DecodeCheckedValue(Base64Encode("abc")), "");
    // The CRC belongs to "abc", so one changed letter is enough to lose the value.
    EXPECT_EQ(DecodeCheckedValue(Base64Encode("891568578:abd")), "");
    EXPECT_EQ(DecodeCheckedValue(Base64Encode("891568578:abc")), "abc");
}

TEST(JobMarker, ReplacesTheExtension) {
    EXPECT_EQ(JobMarkerFileName("/t/2025010112000000012.ini"), "/t/2025010112000000012.done");
    // A dot in a folder name does not count as an extension; the marker's is then appended.
    EXPECT_EQ(JobMarkerFileName("/t.d/job"), "/t.d/job.done");
}

TEST(EdgeResult, IsAFreshStoreOverTheJobThenTheMarker) {
    bvtest::TempDir dir;
    const std::string job = dir.File("20250101120000000 7.ini");
    WriteFileBytes(job, "url=http://x/\r\ncachedir=/c\r\n");
    TEdgeResult result;
    result.statusCode = -3;
    result.urlAfterCheck = "http://127.0.0.1/a\\b";
    result.headers = "X-A: 1\r\n";
    result.html = "";
    ASSERT_TRUE(WriteEdgeResult(job, result));
    // The request's url and cachedir are gone. The ini store escapes a backslash as \92, its
    // decimal character code, so a\b becomes a\92b.
    EXPECT_EQ(ReadFileBytes(job), "Statuscode=-3\r\nUrlAfterCheck=http://127.0.0.1/a\\92b\r\nHeader=" +
                                      EncodeCheckedValue("X-A: 1\r\n") + "\r\nMem=Og==\r\n");
    EXPECT_EQ(ReadFileBytes(dir.File("20250101120000000 7.done")), "1");
}

TEST(EdgeJob, TakesCacheFolderAndUrlTrimmed) {
    bvtest::TempDir dir;
    const std::string job = dir.File("j.ini");
    TMySimpleIni ini;
    ini.WriteString("configdir", "/cfg");
    ini.WriteString("tempdir", "/tmp");
    ini.WriteString("cachedir", "  /c d/1 ");
    ini.WriteString("url", "\thttp://127.0.0.1/a\\b\r\nc ");
    ASSERT_TRUE(ini.SaveToFile(job));
    TEdgeJob read;
    ASSERT_TRUE(ReadEdgeJob(job, read));
    EXPECT_EQ(read.cacheDir, "/c d/1");
    // Only the outer blanks go; the backslash and the line break inside come back through the ini
    // escaping.
    EXPECT_EQ(read.url, "http://127.0.0.1/a\\b\r\nc");

    // A failed read must leave the caller's URL as it was.
    TEdgeJob untouched{"keep", "keep"};
    EXPECT_FALSE(ReadEdgeJob(dir.File("missing.ini"), untouched));
    EXPECT_EQ(untouched.url, "keep");
}

}  // namespace
