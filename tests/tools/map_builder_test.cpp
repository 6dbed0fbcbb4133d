// The address map made from line rows and function symbols, read back by
// the program's own lookup: which unit, line and procedure an address gets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/map_file.h"
#include "diagnostics/report_codecs.h"
#include "map_builder.h"

namespace {

const std::string kPassword = "map-test-password";

std::string Decode(const std::string& token) {
    if (token.size() < 6) return token;
    return DecodeDeveloperToken(token.substr(4, token.size() - 5), kPassword);
}

struct TFound {
    std::string unit, line, proc;
};

class MapBuilder : public ::testing::Test {
protected:
    std::vector<TLineRow> rows;
    std::vector<TFunctionSymbol> symbols;
    TMyMapFile map;

    void Row(std::uint64_t address, const std::string& file, int line, bool end = false, bool statement = true) {
        rows.push_back({address, file[0] == '/' ? file : "/src/" + file, line, end, false, statement});
    }
    void Function(std::uint64_t address, std::uint64_t size, const std::string& name, bool followsCall = false) {
        symbols.push_back({address, name, size, followsCall});
    }
    void Build() {
        TMapStats stats;
        const std::string text = BuildMapText(rows, symbols, "/src", "/src/build", kPassword, stats);
        ASSERT_FALSE(text.empty());
        map.LoadMapText(text);
    }
    TFound Lookup(std::uint64_t address) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(address));
        TFound f;
        map.LookupAddress(hex, f.proc, f.unit, f.line);
        return {Decode(f.unit), f.line, Decode(f.proc)};
    }
};

#define EXPECT_FOUND(found, u, l, p) \
    do {                             \
        const TFound f_ = (found);   \
        EXPECT_EQ(f_.unit, u);       \
        EXPECT_EQ(f_.line, l);       \
        EXPECT_EQ(f_.proc, p);       \
    } while (0)

TEST_F(MapBuilder, CodeOnAFunctionsFirstLineIsItsOwn) {
    // a.cpp: Before() on lines 3-5, OneLine() on line 7, Header() from line 9
    // with a call on its header line.
    Function(0x1000, 0x20, "Before()");
    Row(0x1000, "a.cpp", 3);
    Row(0x1008, "a.cpp", 4);
    Row(0x1018, "a.cpp", 5);
    Function(0x1020, 0x10, "OneLine(int)");
    Row(0x1020, "a.cpp", 7);
    Function(0x1030, 0x20, "ns::Header(int) const");
    Row(0x1030, "a.cpp", 9);
    Row(0x1040, "a.cpp", 10);
    Row(0x1050, "a.cpp", 10, true);
    Build();
    EXPECT_FOUND(Lookup(0x1001), "a.cpp", "3", "Before");
    EXPECT_FOUND(Lookup(0x1021), "a.cpp", "7", "OneLine");
    EXPECT_FOUND(Lookup(0x102F), "a.cpp", "7", "OneLine");
    EXPECT_FOUND(Lookup(0x1031), "a.cpp", "9", "ns::Header");
    EXPECT_FOUND(Lookup(0x1041), "a.cpp", "10", "ns::Header");
}

TEST_F(MapBuilder, FunctionStartTakesItsOwnLineBeforeCodeInlinedThere) {
    // At the very start of Second() and Third() stand rows that close the
    // code before (no statement), then the function's own line, then rows
    // of code inlined there: a library header's and a helper's of our own.
    Function(0x1000, 0x10, "Helper()");
    Row(0x1000, "a.cpp", 3);
    Function(0x1010, 0x20, "Second()");
    Row(0x1010, "/usr/include/c++/12/bits/basic_string.h", 795, false, false);
    Row(0x1010, "a.cpp", 20);
    Row(0x1010, "a.cpp", 3);
    Row(0x1018, "a.cpp", 21);
    Function(0x1030, 0x10, "Third()");
    Row(0x1030, "a.cpp", 2, false, false);
    Row(0x1030, "a.cpp", 30);
    Row(0x1030, "a.cpp", 3);
    Row(0x1040, "a.cpp", 30, true);
    Build();
    EXPECT_FOUND(Lookup(0x1011), "a.cpp", "20", "Second");
    EXPECT_FOUND(Lookup(0x1019), "a.cpp", "21", "Second");
    EXPECT_FOUND(Lookup(0x1031), "a.cpp", "30", "Third");
}

TEST_F(MapBuilder, UnitChangeKeepsReturnAddressesAndFunctionStarts) {
    // A() in a.cpp ends in a call at 0x1010, B() in b.cpp at 0x1028: padding
    // follows both. C() in a.cpp ends in a call right in front of D() in
    // b.cpp at 0x1040; D() runs right up to E() in a.cpp at 0x1050.
    Function(0x1000, 0x10, "A()");
    Row(0x1000, "a.cpp", 3);
    Row(0x1008, "a.cpp", 4);
    Function(0x1020, 0x8, "B()");
    Row(0x1020, "b.cpp", 8);
    Function(0x1030, 0x10, "C()");
    Row(0x1030, "a.cpp", 12);
    Function(0x1040, 0x10, "D()", true);
    Row(0x1040, "b.cpp", 15);
    Function(0x1050, 0x10, "E()");
    Row(0x1050, "a.cpp", 20);
    Row(0x1060, "a.cpp", 20, true);
    Build();
    EXPECT_FOUND(Lookup(0x1010), "a.cpp", "4", "A");  // return address at A's end
    EXPECT_FOUND(Lookup(0x1021), "b.cpp", "8", "B");
    EXPECT_FOUND(Lookup(0x1031), "a.cpp", "12", "C");
    EXPECT_FOUND(Lookup(0x1040), "a.cpp", "12", "C");  // return address at C's end
    // After a call without padding the two cannot both hold: the byte after
    // the change lies between the units, the next one is D's.
    EXPECT_FOUND(Lookup(0x1041), "", "", "");
    EXPECT_FOUND(Lookup(0x1042), "b.cpp", "15", "D");
    EXPECT_FOUND(Lookup(0x104F), "b.cpp", "15", "D");
    EXPECT_FOUND(Lookup(0x1051), "a.cpp", "20", "E");
}

TEST(MapBuilderNames, ProcedureNames) {
    const std::pair<const char*, const char*> table[] = {
        {"ns::Class::Method(int) const", "ns::Class::Method"},
        {"Free(std::string const&)", "Free"},
        {"(anonymous namespace)::F(int) [clone .constprop.0]", "(anonymous namespace)::F"},
        {"G(char) [clone .isra.0] [clone .constprop.1]", "G"},
        {"plain_c.isra.0", "plain_c"},
        {"std::function<void ()>::operator()() const", "std::function<void ()>::operator()"},
        {"non-virtual thunk to TLabel::~TLabel()", "TLabel::~TLabel"},
        {"virtual thunk to Base::Run() const", "Base::Run"},
    };
    for (const auto& [demangled, name] : table) EXPECT_EQ(ProcedureName(demangled), name) << demangled;
    for (const char* part : {"F(int) [clone .cold]", "F(int) [clone .part.0]", "__cxa_throw.cold",
                             "_GLOBAL__sub_I_module_startup.cpp", "_sub_I_00099_1", "_sub_D_00099_0"})
        EXPECT_TRUE(IsCompilerMadePart(part)) << part;
    for (const char* whole : {"F(int) [clone .constprop.0]", "F(int)", "__cxa_throw"})
        EXPECT_FALSE(IsCompilerMadePart(whole)) << whole;
}

}  // namespace
