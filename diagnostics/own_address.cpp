#include "diagnostics/own_address.h"

#include <link.h>

namespace {

struct TSearch {
    std::uintptr_t address = 0;
    std::uint64_t result = 0;
};

int VisitProgram(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<TSearch*>(data);
    // The first object is the program itself; shared libraries follow.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (search->address >= start && search->address < start + ph.p_memsz) {
            search->result = 0x100000000ULL + (search->address - info->dlpi_addr);
            break;
        }
    }
    return 1;
}

}  // namespace

std::uint64_t NormalizedOwnAddress(const void* address) {
    TSearch search;
    search.address = reinterpret_cast<std::uintptr_t>(address);
    if (search.address == 0) return 0;
    dl_iterate_phdr(VisitProgram, &search);
    return search.result;
}
