#pragma once
// The screen density a GUI test program runs at: "--ppi=N" among its
// arguments, else the program's own density. CTest runs one program at
// several densities this way; the screen must be made before the
// application object, so the density is read from the arguments first.

#include <cstdlib>
#include <string_view>

namespace bvtest {

inline int PpiArgument(int argc, char** argv, int fallback) {
    constexpr std::string_view kFlag = "--ppi=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with(kFlag)) continue;
        const int ppi = std::atoi(argv[i] + kFlag.size());
        if (ppi >= 48 && ppi <= 480) return ppi;
    }
    return fallback;
}

}  // namespace bvtest
