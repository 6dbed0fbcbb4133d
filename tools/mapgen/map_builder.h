#pragma once
// Turns line rows and function symbols of a program into the address map
// text that TMyMapFile reads.

#include <cstdint>
#include <string>
#include <vector>

struct TLineRow {
    std::uint64_t address = 0;
    std::string file;  // full path as the debug information names it
    int line = 0;
    bool endSequence = false;
    bool sequenceStart = false;
    bool statement = true;  // a recommended breakpoint: the start of a statement
};

struct TFunctionSymbol {
    std::uint64_t address = 0;
    std::string name;  // demangled
    std::uint64_t size = 0;
    bool followsCall = false;  // the code right in front of it ends with a call
};

struct TMapStats {
    std::size_t units = 0, procs = 0, lineRecords = 0;
};

// sourceRoot: files below it are ours (unit = path relative to it), except
// those below excludeRoot (the build tree's generated files).
std::string BuildMapText(std::vector<TLineRow> rows, const std::vector<TFunctionSymbol>& symbols,
                         const std::string& sourceRoot, const std::string& excludeRoot,
                         const std::string& password, TMapStats& stats);

// A piece that the compiler split off a function (its cold part) or made
// itself (a static initialiser, a sanitizer's module constructor): no
// procedure of its own.
bool IsCompilerMadePart(const std::string& demangled);
// "ns::Class::Method(int) const" -> "ns::Class::Method"; a clone of a whole
// function ("f(int) [clone .constprop.0]", "f.isra.0") -> its function.
std::string ProcedureName(const std::string& demangled);
// Lexically normalised absolute path ("." and ".." removed).
std::string NormalisePath(const std::string& path);
