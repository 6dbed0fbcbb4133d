#pragma once
// Code addresses inside the own executable, written as 0x100000000 +
// (address - load base): the same offsets the address map stores, whatever
// address the system loaded the program at.

#include <cstdint>

// The normalised address; 0 when the address lies outside the program's
// own loaded segments (a shared library, the heap, null).
std::uint64_t NormalizedOwnAddress(const void* address);
