// The system information block and its pieces.

#include <gtest/gtest.h>

#include <QRegularExpression>


#include "diagnostics/exception_reporter.h"
#include "diagnostics/system_info.h"
#include "diagnostics/trace_text.h"

namespace {

// Checks the system information in two stages. The formatting and parsing helpers get fixed text
// in the layout of the proc files, so their results can be compared exactly on any machine. The
// assembled block is then built from the live process, where just the labels, their order and the
// shape of some values can be known beforehand. That last test works through the shared MyExcept
// object, whose extra info ends up at the tail of the block.
bool Matches(const std::string& text, const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern)).match(QString::fromStdString(text)).hasMatch();
}

TEST(SystemInfoFormat, ByteSizes) {
    // Each unit is tested on both sides of its border. The two decimals are cut, not rounded:
    // 1048575 / 1024 is 1023.999, and rounding would print 1024.00 KB.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 Bytes"},           {1023, "1023 Bytes"},         {1024, "1.00 KB"},
        {1536, "1.50 KB"},        {1048575, "1023.99 KB"},      {1048576, "1.00 MB"},
        {1073741823, "1023.99 MB"}, {5LL * 1073741824, "5.00 GB"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(FormatByteSize(n), text) << n;
}

TEST(SystemInfoFormat, UptimeHasNoSingularForms) {
    // The largest fitting unit is shown as a whole number and the rest is dropped: 3599 seconds
    // are 59.98 minutes and give 59.
    const std::pair<std::int64_t, const char*> cases[] = {
        {59, "59 seconds"}, {60, "1 minutes"}, {3599, "59 minutes"}, {3600, "1 hours"}, {0, "0 seconds"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(FormatUptime(s), text) << s;
}

TEST(SystemInfoPieces, MemoryFromMeminfoRoundsToWholeMiB) {
    // MemFree is there as a decoy: the free figure has to come from MemAvailable.
    const std::string meminfo =
        "MemTotal:        8388096 kB\nMemFree:          100000 kB\nMemAvailable:    2097408 kB\n";
    // 2097408 kB = 2048.25 MiB -> 2048; 8388096 kB = 8191.5 MiB -> 8192.
    EXPECT_EQ(MemoryLineFromMeminfo(meminfo), "2048/8192 MB (free/total)");
    // With no MemAvailable line the result is empty, not half a line.
    EXPECT_EQ(MemoryLineFromMeminfo("MemTotal: 1 kB\n"), "");
}

TEST(SystemInfoPieces, AllocatedCountsPrivateAnonymousMappingsOnly) {
    const std::string smaps =
        "55d0c0000000-55d0c0001000 r-xp 00000000 08:01 123 /usr/bin/prog\n"
        "Size:                  4 kB\n"
        "55d0c1000000-55d0c1021000 rw-p 00000000 00:00 0                          [heap]\n"
        "Size:                132 kB\n"
        "7f0000000000-7f0000010000 rw-p 00000000 00:00 0 \n"
        "7f0000010000-7f0000020000 ---p 00000000 00:00 0 \n"
        "7f0000020000-7f0000030000 rw-s 00000000 00:01 5 /dev/shm/x\n"
        "7f0000030000-7f0000031000 rw-p 00001000 08:01 123 /usr/lib/libx.so\n"
        "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0                          [stack]\n"
        "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0                  [vsyscall]\n";
    // Heap, the nameless rw-p mapping and the stack add up to 0x52000 bytes. Sizes come from the
    // address ranges, as the nameless mapping has no Size line. File-backed, shared and
    // inaccessible mappings stay out.
    EXPECT_EQ(AllocatedBytesFromSmaps(smaps), 0x21000 + 0x10000 + 0x21000);
}

TEST(SystemInfoPieces, MaxFreeBlockIsTheLargestGapBelowTheUserLimit) {
    // The vsyscall line lies above the user limit. Counting the gap before it would beat every
    // real one.
    const std::string maps =
        "000010000000-000010001000 r-xp 00000000 08:01 1 /p\n"
        "000020000000-000030000000 rw-p 00000000 00:00 0\n"
        "000050000000-7fffffff0000 rw-p 00000000 00:00 0\n"
        "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0 [vsyscall]\n";
    // Runs: 0..0x10000000, 0x10001000..0x20000000, 0x30000000..0x50000000, a small tail.
    EXPECT_EQ(MaxFreeBlockFromMaps(maps), 0x20000000);
    // A single page at address 0 leaves one run, from 0x1000 up to the limit.
    EXPECT_EQ(MaxFreeBlockFromMaps("000000000000-000000001000 r--p 0 0:0 0\n"), 0x7FFFFFFFFFFF - 0x1000);
}

TEST(SystemInfoPieces, ProcessorNameWithCount) {
    std::string cpuinfo;
    for (int i = 0; i < 8; ++i)
        cpuinfo += "processor\t: " + std::to_string(i) + "\nmodel name\t: Intel(R)  Core(TM)   i7 CPU \n\n";
    // Repeated spaces shrink to one and trailing ones go. The count prefix appears for several
    // processors but not for a single one.
    EXPECT_EQ(ProcessorFromCpuInfo(cpuinfo), "8x Intel(R) Core(TM) i7 CPU");
    EXPECT_EQ(ProcessorFromCpuInfo("processor\t: 0\nmodel name\t: Solo\n"), "Solo");
    EXPECT_EQ(ProcessorFromCpuInfo("processor\t: 0\n"), "");
}

TEST(SystemInfoPieces, LanguageInEnglish) {
    // The encoding after the dot and the modifier after the at sign play no part in the lookup.
    EXPECT_EQ(LanguageNameOfLocale("de_DE.UTF-8"), "German");
    EXPECT_EQ(LanguageNameOfLocale("fr_FR@euro"), "French");
    EXPECT_EQ(LanguageNameOfLocale("C"), "");
    EXPECT_EQ(LanguageNameOfLocale("POSIX"), "");
    EXPECT_EQ(LanguageNameOfLocale(""), "");
}

TEST(SystemInfoBlock, FourteenLabelledLinesThenTheExtraInfo) {
    InitSystemInfo();
    EnsureMyExcept();
    MyExcept->SetExtraInfo("  url: http://example.invalid/  \r\n");
    const std::string text = BuildSystemInfo();
    // MyExcept outlives this test, so the extra info is emptied again once the block is built.
    MyExcept->SetExtraInfo("");
    const char* labels[] = {"Date/Time      : ", "Application    : ", "Commandline    : ", "Exe-Version    : ",
                            "Exe-Uptime     : ", "Windows        : ", "System language: ", "Memory         : ",
                            "Alloc. memory  : ", "Max free block : ", "GDI objects    : ", "User objects   : ",
                            "Processor      : ", "Display mode   : "};
    std::size_t pos = 0;
    // Each label must stand exactly at the start of its line. After the last one, pos is at the
    // start of the extra info, which is expected trimmed and with a single line end.
    for (const char* label : labels) {
        ASSERT_EQ(text.compare(pos, std::string(label).size(), label), 0) << label << "\n" << text;
        pos = text.find("\r\n", pos) + 2;
    }
    EXPECT_EQ(text.substr(pos), "url: http://example.invalid/\r\n");
    EXPECT_TRUE(Matches(text, R"(Date/Time      : \d\d-[A-Z][a-z]{2}-\d{4} \d\d:\d\d:\d\d\r\n)"));
    EXPECT_TRUE(Matches(text, R"(Exe-Version    : \d+\.\d+\.\d+\.\d+\r\n)"));
    EXPECT_TRUE(Matches(text, R"(Memory         : \d+/\d+ MB \(free/total\)\r\n)"));
    // Lines without a value keep their label, so the number of lines stays the same.
    EXPECT_NE(text.find("GDI objects    : \r\nUser objects   : \r\n"), std::string::npos);
    // Without an application object there is no screen.
    EXPECT_NE(text.find("Display mode   : \r\n"), std::string::npos);
}

}  // namespace
