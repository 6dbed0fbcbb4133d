// The map the build appends to this very test program: a return address
// inside a known function of ours gives its unit, line and procedure, whose
// tokens the build's password turns back into names.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "diagnostics/map_file.h"
#include "diagnostics/own_address.h"
#include "diagnostics/report_codecs.h"
#include "platform/command_line.h"

void* volatile g_returnSink = nullptr;
int g_callLine = 0;

__attribute__((noinline)) void* BvMapCaptureReturnAddress() {
    void* r = __builtin_return_address(0);
    g_returnSink = r;
    return r;
}

__attribute__((noinline)) void* BvMapTestKnownFunction() {
    g_callLine = __LINE__ + 1;
    void* ret = BvMapCaptureReturnAddress();
    g_returnSink = ret;  // work after the call: no tail call
    return ret;
}

namespace {

std::string Password() {
    std::ifstream in(BV_MAP_PASSWORD_FILE);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "[$1:inner]" -> the name behind it.
std::string DecodeToken(const std::string& token) {
    if (token.size() < 6 || token.compare(0, 4, "[$1:") != 0 || token.back() != ']') return "<not a token: " + token + ">";
    return DecodeDeveloperToken(token.substr(4, token.size() - 5), Password());
}

std::string Hex(std::uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
    return buf;
}

TEST(EmbeddedMap, ProgramCarriesItsMap) {
    const std::string text = TMyMapFile::ReadEmbeddedMapText(ProgramPath());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.compare(0, 5, "u[$1:"), 0);
    TMyMapFile map;
    EXPECT_TRUE(map.DbgFileExists());
}

TEST(EmbeddedMap, ReturnAddressInKnownFunctionGivesUnitLineAndProcedure) {
    void* ret = BvMapTestKnownFunction();
    const std::uint64_t normalised = NormalizedOwnAddress(ret);
    ASSERT_GE(normalised, 0x100000000ULL);

    TMyMapFile map;
    std::string proc, unit, line;
    map.LookupAddress("$" + Hex(normalised), proc, unit, line);
    EXPECT_EQ(line, std::to_string(g_callLine));
    EXPECT_EQ(DecodeToken(unit), "tests/diagnostics/embedded_map_test.cpp");
    EXPECT_EQ(DecodeToken(proc), "BvMapTestKnownFunction");

    const std::string text = map.AddressToText(Hex(normalised));
    EXPECT_EQ(text, unit + " (" + line + ") - " + proc);
}

TEST(EmbeddedMap, AddressesOutsideTheProgramAreNotOwn) {
    int local = 0;
    EXPECT_EQ(NormalizedOwnAddress(&local), 0u);
    // A function of the C library that no sanitizer wraps: clang links the
    // sanitizer's wrappers of fopen and the like into the program itself.
    EXPECT_EQ(NormalizedOwnAddress(reinterpret_cast<const void*>(&::getpid)), 0u);
    EXPECT_EQ(NormalizedOwnAddress(nullptr), 0u);
}

}  // namespace
