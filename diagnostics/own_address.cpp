/*
 * Takes a copy of the program's load segments from the loader and turns addresses inside them into
 * offsets from the load base. Normalized works on that copy alone, while NormalizedOwnAddress
 * fetches a new one per call.
 */
#include "diagnostics/own_address.h"

#include <link.h>

namespace {

int VisitProgram(dl_phdr_info* info, std::size_t, void* data) {
    auto* segments = static_cast<TOwnSegments*>(data);
    // The first object is the program itself; shared libraries follow.
    segments->loadBase = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum && segments->count < TOwnSegments::kMaxSegments; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        segments->start[segments->count] = start;
        segments->end[segments->count] = start + ph.p_memsz;
        ++segments->count;
    }
    // A nonzero result stops dl_iterate_phdr, so no library overwrites the program's data.
    return 1;
}

}  // namespace

// With load base 0x555500000000, address 0x555500001234 gives 0x100001234. Segment ends are
// exclusive.
std::uint64_t TOwnSegments::Normalized(std::uintptr_t address) const {
    if (address == 0) return 0;
    for (int i = 0; i < count; ++i)
        if (address >= start[i] && address < end[i]) return 0x100000000ULL + (address - loadBase);
    return 0;
}

TOwnSegments OwnProgramSegments() {
    TOwnSegments segments;
    dl_iterate_phdr(VisitProgram, &segments);
    return segments;
}

std::uint64_t NormalizedOwnAddress(const void* address) {
    if (address == nullptr) return 0;
    return OwnProgramSegments().Normalized(reinterpret_cast<std::uintptr_t>(address));
}
