// bv_mapgen: the build step that gives a program its address map.
//
//   bv_mapgen make <program> <block file> <source root> <build root> <password file> [<map text file>]
//       reads the program's symbols and DWARF line tables and writes the
//       block to append (marker, length, zlib-compressed map text).
//   bv_mapgen append <program> <block file>
//       appends the block to the (stripped) program.

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/map_file.h"
#include "map_builder.h"
#include "program_debug_info.h"

namespace {

bool ReadText(const std::string& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool WriteBytes(const std::string& file, const std::string& bytes, bool append) {
    std::ofstream out(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Make(int argc, char** argv) {
    if (argc < 7) return 2;
    const std::string program = argv[2], blockFile = argv[3];
    const std::string sourceRoot = NormalisePath(argv[4]), buildRoot = NormalisePath(argv[5]);
    std::string password;
    if (!ReadText(argv[6], password)) {
        std::cerr << "bv_mapgen: cannot read the password file\n";
        return 1;
    }
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
    if (password.empty()) {
        std::cerr << "bv_mapgen: empty password\n";
        return 1;
    }

    std::vector<TLineRow> rows;
    std::vector<TFunctionSymbol> symbols;
    if (!ReadProgramDebugInfo(program, buildRoot, rows, symbols)) {
        std::cerr << "bv_mapgen: cannot open " << program << "\n";
        return 1;
    }

    TMapStats stats;
    const std::string text = BuildMapText(std::move(rows), symbols, sourceRoot, buildRoot, password, stats);
    if (text.empty()) {
        // Without debug information there is nothing to map: append nothing.
        std::cerr << "bv_mapgen: no line information in " << program << "\n";
        return WriteBytes(blockFile, "", false) ? 0 : 1;
    }
    if (stats.units >= 9999) std::cerr << "bv_mapgen: warning: " << stats.units << " units\n";
    if (argc > 7) WriteBytes(argv[7], text, false);

    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string compressed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), 9) != Z_OK) {
        std::cerr << "bv_mapgen: compression failed\n";
        return 1;
    }
    compressed.resize(size);
    const std::string block = BuildEmbeddedMapBlock(compressed, text.size());
    if (!WriteBytes(blockFile, block, false)) return 1;
    std::cout << "bv_mapgen: " << stats.units << " units, " << stats.procs << " procedures, " << stats.lineRecords
              << " line records, map " << text.size() << " bytes, appended " << block.size() << " bytes\n";
    return 0;
}

int Append(int argc, char** argv) {
    if (argc < 4) return 2;
    std::string block;
    if (!ReadText(argv[3], block)) return 1;
    return WriteBytes(argv[2], block, true) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    int rc = 2;
    if (mode == "make") rc = Make(argc, argv);
    else if (mode == "append") rc = Append(argc, argv);
    if (rc == 2) std::cerr << "usage: bv_mapgen make|append ...\n";
    return rc;
}
