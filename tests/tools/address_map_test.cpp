// The address map appended to the main program, checked against the
// program's own symbol table and line tables: every function of ours is
// named after itself by an address just inside it.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/map_file.h"
#include "diagnostics/report_codecs.h"
#include "map_builder.h"
#include "program_debug_info.h"

namespace {

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool IsBelow(const std::string& path, const std::string& root) {
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

std::string Hex(std::uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(v));
    return buf;
}

// "[$1:inner]" -> the name behind it ('' for anything else).
std::string DecodeName(const std::string& token, const std::string& password) {
    if (token.size() < 6 || token.compare(0, 4, "[$1:") != 0 || token.back() != ']') return {};
    return DecodeDeveloperToken(token.substr(4, token.size() - 5), password);
}

// A this-adjusting thunk is a compiler-made jump into its function: nothing
// stops inside it, and the copy the linker keeps may lie in another unit.
bool IsThunk(const std::string& demangled) {
    return demangled.rfind("non-virtual thunk to ", 0) == 0 || demangled.rfind("virtual thunk to ", 0) == 0;
}

TEST(AddressMap, AnAddressJustInsideEachOwnFunctionNamesThatFunction) {
    const std::string program = BV_PROGRAM;
    const std::string sourceRoot = NormalisePath(BV_SOURCE_ROOT);
    const std::string buildRoot = NormalisePath(BV_BUILD_ROOT);
    const std::string password = ReadText(BV_MAP_PASSWORD_FILE);

    // The program itself is stripped; its symbols and lines are in the .dbg file.
    std::vector<TLineRow> rows;
    std::vector<TFunctionSymbol> symbols;
    ASSERT_TRUE(ReadProgramDebugInfo(program + ".dbg", buildRoot, rows, symbols));
    ASSERT_FALSE(rows.empty());
    const std::string mapText = TMyMapFile::ReadEmbeddedMapText(program);
    ASSERT_FALSE(mapText.empty()) << "the program carries its map";
    TMyMapFile map;
    map.LoadMapText(mapText);

    // The file and line of the row at each address where a row starts.
    using TPlace = std::pair<std::string, int>;
    std::map<std::uint64_t, TPlace> placeAt;
    for (const TLineRow& row : rows)
        if (!row.endSequence) placeAt[row.address] = {NormalisePath(row.file), row.line};

    // Own functions: their code starts in a source file of ours. Aliases
    // share an address, and the instances of one template share the line
    // the map names one procedure at: any of their names is right.
    std::map<std::uint64_t, TPlace> own;
    std::map<TPlace, std::set<std::string>> namesAt;
    for (const TFunctionSymbol& sym : symbols) {
        if (sym.size < 2 || IsCompilerMadePart(sym.name) || IsThunk(sym.name)) continue;
        const auto place = placeAt.find(sym.address);
        if (place == placeAt.end() || !IsBelow(place->second.first, sourceRoot) ||
            IsBelow(place->second.first, buildRoot))
            continue;
        own[sym.address] = place->second;
        namesAt[place->second].insert(ProcedureName(sym.name));
    }
    ASSERT_GT(own.size(), 200u);

    std::size_t right = 0;
    std::string wrong;
    for (const auto& [address, place] : own) {
        const std::set<std::string>& names = namesAt[place];
        std::string proc, unit, line;
        map.LookupAddress(Hex(0x100000000ULL + address + 1), proc, unit, line);
        const std::string name = DecodeName(proc, password);
        if (names.count(name) != 0) {
            ++right;
        } else if (wrong.size() < 4000) {
            wrong += *names.begin() + " at " + Hex(address) + " named \"" + name + "\" (line " + line + ")\n";
        }
    }
    EXPECT_GE(right * 100, own.size() * 99) << right << " of " << own.size() << " named right; wrong:\n" << wrong;
    std::printf("%zu of %zu own functions named right\n", right, own.size());
}

}  // namespace
