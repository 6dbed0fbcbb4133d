// System version tables, icon sizes by density, zlib decompression and the
// clipboard of the diagnostics.

#include <gtest/gtest.h>
#include <zlib.h>

#include <QGuiApplication>

#include "diagnostics/trace_desktop.h"
#include "diagnostics/trace_zlib.h"
#include "diagnostics/windows_version.h"

namespace {

// Pins both sides of the step between 10 and 11: build 21999 still gives 10, build 22000 gives 11.
// An unmatched build gives -1 and the name "Unknown", with its number still in brackets.
TEST(TraceSystem, VersionTables) {
    struct {
        int build, major;
        const char* name;
    } cases[] = {
        {19045, 10, "Windows 10 (19045)"}, {22000, 11, "Windows 11 (22000)"}, {9600, 8, "Windows 8 (9600)"},
        {7601, 7, "Windows 7 (7601)"},     {6002, -1, "Unknown (6002)"},       {21999, 10, "Windows 10 (21999)"},
        {9200, 8, "Windows 8 (9200)"},     {7000, 7, "Windows 7 (7000)"},     {0, -1, "Unknown (0)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsMajorVersionForBuild(c.build), c.major) << c.build;
        EXPECT_EQ(WindowsNameForBuild(c.build), c.name);
    }
    EXPECT_EQ(GetWindowsMajorVersion(), 10);
}

TEST(TraceSystem, SystemName) {
    EXPECT_EQ(SystemNameFrom("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "6.1.0-18-amd64"),
              "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)");
    EXPECT_EQ(SystemNameFrom("", "6.1"), "Linux (6.1)");
    // The real name differs from machine to machine, so only its shape is checked: not empty, and
    // ending in the bracket that closes the release.
    const std::string name = GetWindowsName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.back(), ')');
}

// The nominal size is scaled by dpi / 96 and then taken down to an icon size that exists: 12 at
// 144 dpi is 18 and gives 16, 24 at 168 is 42 and gives 32. A nominal 20 stays 20.
TEST(TraceSystem, DpiIconSizes) {
    struct {
        int nominal, dpi, expected;
    } cases[] = {
        {12, 96, 12}, {12, 144, 16}, {12, 192, 24}, {16, 143, 16}, {16, 144, 24}, {16, 191, 24}, {16, 192, 32},
        {24, 120, 24}, {24, 168, 32}, {24, 240, 48}, {32, 96, 32}, {32, 144, 48}, {32, 288, 64}, {20, 192, 20},
    };
    for (const auto& c : cases) EXPECT_EQ(DpiIconSizeFor(c.nominal, c.dpi), c.expected) << c.nominal << "@" << c.dpi;
}

std::string Compress(const std::string& text) {
    // compressBound gives the worst case; compress2 then overwrites size with the real length, so
    // the buffer has to be cut to it.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    out.resize(size);
    return out;
}

TEST(TraceSystem, ZlibDecompress) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(ZlibDecompressString(Compress(big)), big);
    EXPECT_EQ(ZlibDecompressString(Compress(big) + std::string(50, '\0')), big);  // padding after the end
    EXPECT_EQ(ZlibDecompressString(""), "");
    EXPECT_EQ(ZlibDecompressString("not zlib at all"), "");
    const std::string packed = Compress(big);
    // Half a stream gives an empty string, not the part that could be unpacked.
    EXPECT_EQ(ZlibDecompressString(packed.substr(0, packed.size() / 2)), "");  // cut short
}

TEST(TraceSystem, ClipboardAndScreenWithoutAndWithGui) {
    // These three checks must stay above the QGuiApplication: they cover the fallbacks used while
    // there is none.
    EXPECT_FALSE(TraceSetClipboardText("x"));
    EXPECT_EQ(TraceGetClipboardText(), "");
    EXPECT_EQ(ScreenPixelsPerInch(), 96);
    // QGuiApplication keeps references to argc and argv, so they are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    EXPECT_TRUE(TraceSetClipboardText("bug report \xC3\xA4"));
    EXPECT_EQ(TraceGetClipboardText(), "bug report \xC3\xA4");
    EXPECT_GT(ScreenPixelsPerInch(), 0);
    EXPECT_EQ(DpiIconSize(20), 20);
}

}  // namespace
