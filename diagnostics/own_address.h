#pragma once
// Code addresses inside the own executable, written as 0x100000000 +
// (address - load base): the same offsets the address map stores, whatever
// address the system loaded the program at.

#include <cstdint>

// The normalised address; 0 when the address lies outside the program's
// own loaded segments (a shared library, the heap, null).
std::uint64_t NormalizedOwnAddress(const void* address);

// The program's loaded segments, taken once. The program never moves, and a
// fatal-signal handler cannot ask the loader (that takes the loader's lock):
// it normalises with a copy taken beforehand, without locks or allocation.
struct TOwnSegments {
    static constexpr int kMaxSegments = 16;
    std::uintptr_t loadBase = 0;
    int count = 0;
    std::uintptr_t start[kMaxSegments]{};
    std::uintptr_t end[kMaxSegments]{};

    // As NormalizedOwnAddress, from the copy.
    std::uint64_t Normalized(std::uintptr_t address) const;
};
TOwnSegments OwnProgramSegments();
