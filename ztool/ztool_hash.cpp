// Build step: writes the source file that holds the expected text hash of
// the freshly built libztool.so, so the start-up check knows the library it
// was built with.
// Usage: ztool_hash <library file> <output .cpp file>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "foundation/crc32.h"

namespace {

bool ReadAll(const char* name, std::string& out) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: ztool_hash <library> <output.cpp>\n";
        return 2;
    }
    std::string bytes;
    if (!ReadAll(argv[1], bytes) || bytes.empty()) {
        std::cerr << "ztool_hash: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << "// Generated at build time from libztool.so. Do not edit.\n"
         << "#include \"engine/http/ztool_dll.h\"\n\n"
         << "const char* ExpectedZtoolHash() { return \"" << SmallTextHashStr(bytes) << "\"; }\n";

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "ztool_hash: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
