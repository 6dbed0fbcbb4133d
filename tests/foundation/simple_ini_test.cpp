/*
 * Pins down the behaviour of a line-based key=value store, from escaping and integer parsing to
 * key lookup, header output and file decoding. Text enters a TMySimpleIni through SetText,
 * LoadFromFile or WriteString, which escapes values, and ReadString undoes that escaping. Checks
 * on Lines, GetText and the raw file bytes see the stored, still escaped form.
 */
#include "foundation/simple_ini.h"

#include <gtest/gtest.h>

#include "foundation/file_io.h"
#include "support/test_support.h"

using bvtest::Bytes;
using bvtest::ReadFileBytes;
using bvtest::TempDir;
using bvtest::WriteFileBytes;

TEST(IniEscaping, EscapesAndRestores) {
    // A backslash or line break becomes a backslash plus its decimal character code: backslash
    // (92) gives \92, newline (10) gives \10.
    EXPECT_EQ(IniEscape("a\\b\nc"), "a\\92b\\10c");
    EXPECT_EQ(IniEscape("x\r\ny="), "x\\13\\10y=");
    EXPECT_EQ(IniUnescape("C:\\10x"), "C:\nx");  // written by hand, not escaped
    // Decoding is a single pass: \92 yields a backslash, and the 10 after it stays literal instead
    // of forming a newline escape.
    EXPECT_EQ(IniUnescape("\\9210"), "\\10");
    EXPECT_EQ(IniUnescape("a\\1"), "a\\1");
    const std::string tricky = "\\10\\\\92\r\n\\13 [x]=\t\\";
    EXPECT_EQ(IniUnescape(IniEscape(tricky)), tricky);
}

TEST(IniEscaping, ParseInt32) {
    std::int32_t v = 0;
    EXPECT_TRUE(ParseInt32("404", v));
    EXPECT_EQ(v, 404);
    EXPECT_TRUE(ParseInt32("-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    for (const char* bad : {"", "-", "12a", "2147483648", "4 04", "0x10", "99999999999999999999"}) {
        // Preset so that a failed parse is seen to leave the output untouched; 2147483648 is one
        // above INT32_MAX.
        v = 7;
        EXPECT_FALSE(ParseInt32(bad, v)) << bad;
        EXPECT_EQ(v, 7);
    }
}

TEST(SimpleIni, ValueRoundTripsThroughAFile) {
    TempDir dir;
    const std::string f = dir.File("job.ini");
    TMySimpleIni out;
    out.WriteString("url", "http://x/?a=b");
    out.WriteString("Mem", "a\\b\nc");
    out.WriteString("Header", "  line1\r\nline2\\92\t ");
    ASSERT_TRUE(out.SaveToFile(f));
    EXPECT_EQ(ReadFileBytes(f), "url=http://x/?a=b\r\nMem=a\\92b\\10c\r\nHeader=  line1\\13\\10line2\\9292\t \r\n");

    TMySimpleIni in;
    ASSERT_TRUE(in.LoadFromFile(f));
    EXPECT_EQ(in.ReadString("URL", "-"), "http://x/?a=b");
    EXPECT_EQ(in.ReadString("mem", "-"), "a\\b\nc");
    // Exact apart from blanks and breaks at the two ends.
    EXPECT_EQ(in.ReadString("header", "-"), "line1\r\nline2\\92");
}

TEST(SimpleIni, KeyMatching) {
    TMySimpleIni ini;
    // CRLF, LF and a lone CR each end a line; without the last, url2 would be part of the
    // urlaftercheck value.
    ini.SetText(" \turl=a\r\nURL=b\nurlaftercheck=c\rurl2 =d\n\xC3\x84=big\n");
    EXPECT_EQ(ini.ReadString("url", "-"), "a");  // leading blanks dropped, first wins
    EXPECT_EQ(ini.ReadString("UrlAfterCheck", "-"), "c");
    EXPECT_EQ(ini.ReadString("url2", "-"), "-");  // blank before "="
    EXPECT_EQ(ini.ReadString("\xC3\xA4", "-"), "-");  // non-ASCII case differs
    EXPECT_EQ(ini.ReadString("\xC3\x84", "-"), "big");
    EXPECT_EQ(ini.ReadString("missing", " raw\\10 "), " raw\\10 ");  // default untouched

    ini.WriteString("Url", "new");
    // Writing replaces the first matching line, key spelling included, and leaves the later
    // duplicate as it was.
    EXPECT_EQ(ini.Lines()[0], "Url=new");
    EXPECT_EQ(ini.Lines()[1], "URL=b");
    ini.WriteString("added", "z");
    EXPECT_EQ(ini.Lines().back(), "added=z");
}

TEST(SimpleIni, Integers) {
    TMySimpleIni ini;
    ini.SetText("Statuscode= 404 \nEmpty=\nText=abc\nNeg=-5\n");
    EXPECT_EQ(ini.ReadInteger("Statuscode", 0), 404);
    EXPECT_EQ(ini.ReadInteger("Empty", 7), 7);
    EXPECT_EQ(ini.ReadInteger("Text", 7), 7);
    EXPECT_EQ(ini.ReadInteger("Neg", 7), -5);
    EXPECT_EQ(ini.ReadInteger("Missing", -1), -1);
    EXPECT_EQ(ini.ReadString("Empty", "def"), "");  // present but empty
}

TEST(SimpleIni, HeaderRules) {
    TMySimpleIni none;
    EXPECT_EQ(none.GetText(), "");
    TMySimpleIni job("Job");
    EXPECT_EQ(job.GetText(), "[Job]\r\n");
    job.WriteString("a", "1");
    EXPECT_EQ(job.GetText(), "[Job]\r\na=1\r\n");

    TMySimpleIni has("job");
    // The name is found regardless of case and even inside a value, so GetText puts no [job] line
    // in front.
    has.SetText("x=1\r\nnote=see [JOB] here\r\n");
    EXPECT_EQ(has.GetText(), "x=1\r\nnote=see [JOB] here\r\n");
    // A header in a loaded file is an ordinary line.
    has.SetText("[job]\r\nx=1\r\n");
    EXPECT_EQ(has.Lines().size(), 2u);
    EXPECT_EQ(has.ReadString("x", "-"), "1");
}

TEST(SimpleIni, EncodingsAndMissingFiles) {
    TempDir dir;
    TMySimpleIni ini;
    ini.WriteString("stale", "1");
    // A failed load still empties the object, so the earlier "stale" entry must not survive it.
    EXPECT_FALSE(ini.LoadFromFile(dir.File("missing.ini")));
    EXPECT_TRUE(ini.Lines().empty());
    EXPECT_EQ(ini.ReadString("stale", "def"), "def");
    EXPECT_EQ(SimpleIniReadString(dir.File("missing.ini"), "url", "d"), "d");

    // "url=é" in UTF-16 LE with its mark, and in UTF-8 with its mark.
    WriteFileBytes(dir.File("u16.ini"), Bytes({0xFF, 0xFE, 'u', 0, 'r', 0, 'l', 0, '=', 0, 0xE9, 0, '\r', 0, '\n', 0}));
    WriteFileBytes(dir.File("u8.ini"), Bytes({0xEF, 0xBB, 0xBF, 'u', 'r', 'l', '=', 0xC3, 0xA9}));
    // The UTF-16 unit 0xE9 comes back as the two UTF-8 bytes C3 A9, so both files give the same
    // value.
    EXPECT_EQ(SimpleIniReadString(dir.File("u16.ini"), "url", "d"), "\xC3\xA9");
    EXPECT_EQ(SimpleIniReadString(dir.File("u8.ini"), "url", "d"), "\xC3\xA9");
}
