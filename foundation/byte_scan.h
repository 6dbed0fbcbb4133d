#pragma once
// Scans over whole pages for the few places that matter, where the bytes
// that announce them are frequent ("<" every twenty bytes or so): a quick
// test of 16 places at once sorts out nearly all, and only the rest get the
// exact test, instead of one search call and one exact test per place.

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>

// Tests of 16 bytes at once: 0xFF in each byte that passes, 0 elsewhere.
using TBytes16 = __m128i;
inline TBytes16 Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline TBytes16 Is16(TBytes16 v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
// The ASCII letter in either case (`lower` is the lower-case one).
inline TBytes16 IsLetter16(TBytes16 v, char lower) {
    return _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(lower));
}
// Blanks and control bytes: every byte up to 32.
inline TBytes16 IsUpTo32(TBytes16 v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(32)), v); }
inline TBytes16 And16(TBytes16 a, TBytes16 b) { return _mm_and_si128(a, b); }
inline TBytes16 Or16(TBytes16 a, TBytes16 b) { return _mm_or_si128(a, b); }
inline unsigned Mask16(TBytes16 v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
#endif

// Calls check(i) for the places i of s in increasing order and stops at the
// first for which it returns true; returns whether one did. Where SSE2 is
// there, mark(p) is called for the 16 places p[0..15] first and returns a
// bit mask (bit k for p[k]) of those that may pass, and only these are
// checked; mark may read from p[-before] to p[15 + after]. Without SSE2,
// and near the ends of s, every place is checked.
template <typename Mark, typename Check>
bool AnyPlaceWhere(std::string_view s, std::size_t before, std::size_t after, [[maybe_unused]] Mark mark, Check check) {
    const std::size_t n = s.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i < before && i < n; ++i)
        if (check(i)) return true;
    for (; i + 16 + after <= n; i += 16)
        for (unsigned m = mark(s.data() + i); m != 0; m &= m - 1)
            if (check(i + static_cast<std::size_t>(__builtin_ctz(m)))) return true;
#endif
    for (; i < n; ++i)
        if (check(i)) return true;
    return false;
}
