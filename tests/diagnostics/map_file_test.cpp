// Address map lookups over map texts and over maps appended to a file.

#include <gtest/gtest.h>
#include <zlib.h>

#include "diagnostics/map_file.h"
#include "support/test_support.h"

namespace {

// The three texts one lookup fills in. Tests use them where AddressToText is too coarse, as it
// gives the same empty text for a missing unit whether the line is "" or "0".
struct TLookup {
    std::string proc, unit, line;
};

// The texts start empty, so a field that LookupAddress leaves alone compares equal to "".
TLookup Lookup(TMyMapFile& map, const std::string& address) {
    TLookup r;
    map.LookupAddress(address, r.proc, r.unit, r.line);
    return r;
}

// Two units: A with lines at 4096 (10), 4200 (20) and 4300 (21), B at 8192 (5) and 8300 (6).
const char* const kTwoUnits =
    "u[$1:A]\r\n"
    "p[$1:ProcA1]\t8\r\n"
    "p[$1:ProcA2]\t18\r\n"
    "4096\t10\r\n"
    "4200\t20\r\n"
    "4300\t21\r\n"
    "u[$1:B]\n"
    "p[$1:ProcB]\t3\n"
    "8192\t5\n"
    "8300\t6\n";

TEST(MapFile, RecordsAnswerOnlyAddressesAboveThem) {
    TMyMapFile map;
    map.LoadMapText("uU\n4096\t12\n8192\t13\n");
    EXPECT_EQ(map.AddressToText("1001"), "U (12)");
    TLookup at = Lookup(map, "1000");  // the record's own address
    EXPECT_EQ(at.unit, "");
    EXPECT_EQ(at.line, "");
    EXPECT_EQ(map.AddressToText("$1000"), "");
    EXPECT_EQ(map.AddressToText("2000"), "U (12)");  // the last record's own address
    EXPECT_EQ(map.AddressToText("2001"), "");        // beyond the last record
}

TEST(MapFile, LookupFindsUnitLineAndProcedure) {
    TMyMapFile map;
    map.LoadMapText(kTwoUnits);
    // The address just below the next item still belongs to the item before.
    TLookup a = Lookup(map, "1067");  // 4199
    EXPECT_EQ(a.unit, "[$1:A]");
    EXPECT_EQ(a.line, "10");
    EXPECT_EQ(a.proc, "[$1:ProcA1]");
    EXPECT_EQ(map.AddressToText("1067"), "[$1:A] (10) - [$1:ProcA1]");
    EXPECT_EQ(Lookup(map, "1069").proc, "[$1:ProcA2]");  // 4201, line 20
    EXPECT_EQ(map.AddressToText("2001"), "[$1:B] (5) - [$1:ProcB]");
    // Equal to the last item's address is looked up; above it is outside.
    EXPECT_EQ(Lookup(map, "206C").line, "5");  // 8300
    EXPECT_EQ(map.AddressToText("206D"), "");
    // Below the first item there is nothing.
    EXPECT_EQ(map.AddressToText("FFF"), "");
}

// A record answers only if the next one belongs to the same unit. 8192 is B's first address, but
// an address belongs to the record below it, here A's at 4300, so it falls into the gap as well.
TEST(MapFile, AddressBetweenUnitsGivesNothing) {
    TMyMapFile map;
    map.LoadMapText(kTwoUnits);
    // 4301..8192 lies after A's last record, whose neighbour is in B.
    EXPECT_EQ(map.AddressToText("1800"), "");
    EXPECT_EQ(map.AddressToText("2000"), "");
}

TEST(MapFile, DuplicateAddressesPointNowhere) {
    TMyMapFile map;
    map.LoadMapText("uA\n100\t1\n200\t2\n300\t3\nuB\n200\t7\n300\t8\n");
    TLookup above = Lookup(map, "C9");  // 201: just above the pair at 200
    EXPECT_EQ(above.unit, "");
    EXPECT_EQ(above.line, "0");
    EXPECT_EQ(above.proc, "");
    EXPECT_EQ(map.AddressToText("C9"), "");
    // A's record at 100 now neighbours a record of no unit.
    EXPECT_EQ(map.AddressToText("65"), "");
}

// Both texts end in the eight digits 00001001, and the 1 above them is dropped, so they look up
// 1001.
TEST(MapFile, LongAddressTextsUseTheLow32Bits) {
    TMyMapFile map;
    map.LoadMapText("uU\n4096\t12\n8192\t13\n");
    EXPECT_EQ(map.AddressToText("$0000000100001001"), "U (12)");
    EXPECT_EQ(map.AddressToText("100001001"), "U (12)");
}

// Reading stops at the first malformed record and does not skip it: "x9" ends the load, so the
// good record at 6000 is missing too and two lines remain.
TEST(MapFile, BadTextsNeverThrowAndKeepWhatWasRead) {
    TMyMapFile map;
    EXPECT_NO_THROW(map.LoadMapText("uU\np[$1:P]\t1\n4096\t12\n4500\t13\n5000\tx9\n6000\t14\n"));
    ASSERT_EQ(map.Lines().size(), 2u);
    EXPECT_EQ(map.Procs().size(), 1u);
    EXPECT_EQ(map.AddressToText("1001"), "U (12) - [$1:P]");
    EXPECT_EQ(map.AddressToText("not hex"), "");
    EXPECT_EQ(map.AddressToText(""), "");
    // Records before the first unit line are ignored.
    TMyMapFile early;
    early.LoadMapText("4096\t12\nuU\n");
    EXPECT_TRUE(early.Lines().empty());
}

std::string Compress(const std::string& text) {
    // compress2 takes the buffer's capacity in size and writes the compressed length back to it.
    // The buffer starts at the worst-case size, so the resize afterwards is needed to drop the
    // unused tail.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    out.resize(size);
    return out;
}

TEST(MapFile, AppendedMapIsReadFromTheFile) {
    bvtest::TempDir dir;
    const std::string program = dir.File("prog");
    const std::string text = "u[$1:U]\n4096\t12\n8192\t13\n";
    // The 5000 filler bytes stand for the program itself, so the block has to be found at an
    // offset other than zero.
    bvtest::WriteFileBytes(program, std::string(5000, 'x') + BuildEmbeddedMapBlock(Compress(text), text.size()));
    EXPECT_EQ(TMyMapFile::ReadEmbeddedMapText(program), text);

    TMyMapFile map;
    map.SetProgramFile(program);
    EXPECT_EQ(map.AddressToText("1001"), "[$1:U] (12)");
    EXPECT_TRUE(map.Loaded());
}

// Each case breaks one part of the block, and each has to end in an empty text, both when read
// directly and when looked up through a map.
TEST(MapFile, BrokenAppendedMapsGiveNothing) {
    bvtest::TempDir dir;
    const std::string good = BuildEmbeddedMapBlock(Compress("u[$1:U]\n4096\t12\n"), 16);
    const std::string marker = GetMapMarker();
    // The offsets in the cases rest on this size: 23 marker bytes, its closing NUL included, then
    // one field of 16 characters, put the length digits at 39.
    ASSERT_EQ(marker.size(), 23u);
    ASSERT_EQ(marker.back(), '\0');
    struct TCase {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no marker", std::string(3000, 'x')},
        {"short after marker", marker + std::string(500, '0')},
        {"length not digits", [&] { std::string b = good; b[39 + 3] = 'z'; return b; }()},
        {"length below 1000", [&] { std::string b = good; b.replace(39, 16, "0000000000000999"); return b; }()},
        {"payload cut", good.substr(0, good.size() - 10)},
        {"not zlib", marker + std::string(32, '0').replace(16, 16, "0000000000001000") + std::string(1000, 'q')},
        {"wrong start", BuildEmbeddedMapBlock(Compress("hello"), 5)},
    };
    // Every case overwrites the same file, so a fresh map is needed to keep an earlier result out
    // of the next check.
    for (const auto& c : cases) {
        const std::string file = dir.File("p");
        bvtest::WriteFileBytes(file, c.bytes);
        EXPECT_EQ(TMyMapFile::ReadEmbeddedMapText(file), "") << c.what;
        TMyMapFile map;
        map.SetProgramFile(file);
        EXPECT_EQ(map.AddressToText("1001"), "") << c.what;
    }
    EXPECT_EQ(TMyMapFile::ReadEmbeddedMapText(dir.File("missing")), "");
}

// With two blocks in one file the later one wins, so a map appended again replaces the older one
// without removing it.
TEST(MapFile, LastMarkerCounts) {
    bvtest::TempDir dir;
    const std::string file = dir.File("p");
    bvtest::WriteFileBytes(file, BuildEmbeddedMapBlock(Compress("u[$1:Old]\n1\t1\n"), 14) +
                                     BuildEmbeddedMapBlock(Compress("u[$1:New]\n1\t1\n"), 14));
    EXPECT_EQ(TMyMapFile::ReadEmbeddedMapText(file), "u[$1:New]\n1\t1\n");
}

}  // namespace
