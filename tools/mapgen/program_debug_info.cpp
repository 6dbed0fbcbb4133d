/*
 * Collects the raw material of the address map: the function symbols of an ELF program and the
 * rows of its DWARF line tables. ReadProgramDebugInfo opens the program once and shares one Elf
 * handle between both passes, symbols first, then lines. Both passes append to the caller's
 * vectors and copy every string, so the results outlive the handles. Rows come out unit by unit,
 * not sorted by address.
 */
#include "program_debug_info.h"

#include <cxxabi.h>
#include <dwarf.h>
#include <elf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The unit's compile folder as recorded ('' when none).
std::string CompileFolder(Dwarf_Die* cu) {
    Dwarf_Attribute attr;
    const char* dir = dwarf_attr(cu, DW_AT_comp_dir, &attr) ? dwarf_formstring(&attr) : nullptr;
    return dir ? dir : "";
}

// Every unit is compiled in the build root. A compiler cache shared between
// build trees hands out objects that name their files relative to the
// compile folder, or below the folder they were first compiled in: both are
// read as paths below this build root.
std::string InBuildRoot(const char* file, const std::string& compileFolder, const std::string& buildRoot) {
    std::string path = file ? file : "";
    // An empty name must stay empty: joined to the build root it would normalise to that folder
    // itself, which BuildMapText does not count as below its exclude root.
    if (path.empty()) return path;
    if (path[0] != '/') return buildRoot + "/" + path;
    // With compile folder /a/b and build root /c/d, /a/b/x.cpp becomes /c/d/x.cpp, while
    // /a/bc/x.cpp stays, because the character after the prefix must be a slash.
    if (!compileFolder.empty() && compileFolder != buildRoot && path.size() > compileFolder.size() &&
        path.compare(0, compileFolder.size(), compileFolder) == 0 && path[compileFolder.size()] == '/')
        return buildRoot + path.substr(compileFolder.size());
    return path;
}

void ReadRows(Dwarf* dwarf, const std::string& buildRoot, std::vector<TLineRow>& rows) {
    Dwarf_Off offset = 0, next = 0;
    std::size_t headerSize = 0;
    // A nonzero result means either the end or an error, and both end the walk. The unit's own
    // entry lies right behind its header, hence offset + headerSize.
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die cu;
        if (dwarf_offdie(dwarf, offset + headerSize, &cu)) {
            const std::string compileFolder = CompileFolder(&cu);
            Dwarf_Lines* lines = nullptr;
            std::size_t count = 0;
            if (dwarf_getsrclines(&cu, &lines, &count) == 0) {
                bool startNext = true;
                for (std::size_t i = 0; i < count; ++i) {
                    Dwarf_Line* line = dwarf_onesrcline(lines, i);
                    TLineRow row;
                    Dwarf_Addr addr = 0;
                    int lineNo = 0;
                    bool end = false, statement = true;
                    dwarf_lineaddr(line, &addr);
                    dwarf_lineno(line, &lineNo);
                    dwarf_lineendsequence(line, &end);
                    dwarf_linebeginstatement(line, &statement);
                    const char* file = dwarf_linesrc(line, nullptr, nullptr);
                    row.address = addr;
                    row.line = lineNo;
                    row.endSequence = end;
                    row.statement = statement;
                    row.sequenceStart = startNext && !end;
                    row.file = InBuildRoot(file, compileFolder, buildRoot);
                    // The row after an end of sequence opens the next one: rows A, B, end, C get
                    // sequenceStart true, false, false, true. BuildMapText needs the flag to stop
                    // our unit from running on into foreign code.
                    startNext = end;
                    rows.push_back(std::move(row));
                }
            }
        }
        offset = next;
    }
}

// Whether the code right in front of `address` ends with a call: a direct
// call (E8 rel32), one through a pointer at rip+disp32 (FF 15 disp32) or
// through a register (FF D0+r, 41 FF D0+r). False without the code bytes
// (a file of debug information only).
bool FollowsCall(Elf* elf, std::size_t sectionIndex, std::uint64_t address) {
    Elf_Scn* scn = elf_getscn(elf, sectionIndex);
    GElf_Shdr shdr;
    // The longest pattern below looks six bytes back, so an address nearer to the section's start
    // cannot be tested.
    if (!scn || !gelf_getshdr(scn, &shdr) || shdr.sh_type != SHT_PROGBITS || address < shdr.sh_addr + 6) return false;
    Elf_Data* data = elf_getdata(scn, nullptr);
    const std::uint64_t at = address - shdr.sh_addr;
    // An address at the very end of the data is allowed, since only bytes in front of it are read.
    if (!data || !data->d_buf || at > data->d_size) return false;
    const auto* code = static_cast<const unsigned char*>(data->d_buf) + at;
    const auto registerCall = [](unsigned char modrm) { return modrm >= 0xD0 && modrm <= 0xD7; };
    return code[-5] == 0xE8 || (code[-6] == 0xFF && code[-5] == 0x15) || (code[-2] == 0xFF && registerCall(code[-1])) ||
           (code[-3] == 0x41 && code[-2] == 0xFF && registerCall(code[-1]));
}

void ReadSymbols(Elf* elf, std::vector<TFunctionSymbol>& symbols) {
    Elf_Scn* scn = nullptr;
    while ((scn = elf_nextscn(elf, scn)) != nullptr) {
        GElf_Shdr shdr;
        // Stripping removes this table, so the symbols have to be read from the program before
        // that.
        if (!gelf_getshdr(scn, &shdr) || shdr.sh_type != SHT_SYMTAB) continue;
        Elf_Data* data = elf_getdata(scn, nullptr);
        if (!data || shdr.sh_entsize == 0) continue;
        const std::size_t n = shdr.sh_size / shdr.sh_entsize;
        for (std::size_t i = 0; i < n; ++i) {
            GElf_Sym sym;
            if (!gelf_getsym(data, static_cast<int>(i), &sym)) continue;
            if (GELF_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF || sym.st_value == 0) continue;
            // For a symbol table, sh_link is the index of the section that holds its names.
            const char* name = elf_strptr(elf, shdr.sh_link, sym.st_name);
            if (!name || !*name) continue;
            symbols.push_back(
                {sym.st_value, Demangle(name), sym.st_size, FollowsCall(elf, sym.st_shndx, sym.st_value)});
        }
    }
}

}  // namespace

// Names that are not mangled, such as those of C functions, fail to demangle and come back
// unchanged.
std::string Demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !out) return name;
    std::string r(out);
    std::free(out);
    return r;
}

bool ReadProgramDebugInfo(const std::string& program, const std::string& buildRoot, std::vector<TLineRow>& rows,
                          std::vector<TFunctionSymbol>& symbols) {
    // libelf refuses elf_begin until the version has been set.
    elf_version(EV_CURRENT);
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (Elf* elf = elf_begin(fd, ELF_C_READ_MMAP, nullptr)) {
        ReadSymbols(elf, symbols);
        if (Dwarf* dwarf = dwarf_begin_elf(elf, DWARF_C_READ, nullptr)) {
            ReadRows(dwarf, buildRoot, rows);
            // The Dwarf handle reads through the Elf handle, so it must end first.
            dwarf_end(dwarf);
        }
        elf_end(elf);
    }
    ::close(fd);
    // True only says that the file could be opened. Without line tables rows gains nothing, and
    // the caller notices by the empty map text.
    return true;
}
