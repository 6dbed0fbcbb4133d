#pragma once
// The target of an HTML meta refresh, for the classification's test for pages
// that only redirect. The HTTP client itself never follows a meta refresh.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/byte_scan.h"

// The absolute target of the first <META HTTP-EQUIV="refresh"> whose CONTENT
// has "URL=" and a URL behind it, resolved against the page's BASE HREF and
// the page URL, without its in-page anchor, entities decoded, IDN-encoded.
// Script, noscript and style blocks are not searched. delay receives the
// number before "URL=" (0 when none). Empty when no tag qualifies.
std::string GetMetaRefreshUrl(std::string_view html, std::string_view pageUrl,
                              std::int32_t& delay);

// False when GetMetaRefreshUrl can find nothing in the page, nor in the page
// without a NOFRAMES section (from "<noframes>" up to "</noframes>"): it has
// no "refresh" that can become an HTTP-EQUIV value once scripts and comments
// are removed. One quick scan instead of cleaning the whole page.
bool MayHoldMetaRefresh(std::string_view html);

// The two halves of MayHoldMetaRefresh, for a scan that looks for other
// places in the same pass (foundation/byte_scan.h's AnyPlaceWhere with one
// byte before and one after): the quick mask of the 16 places p[0..15] that
// may hold a "refresh" of such a tag, and the exact test of place i, which
// holds for any place, marked or not. MayHoldMetaRefresh is true when the
// exact test holds somewhere.
inline unsigned MarkMetaRefreshPlaces([[maybe_unused]] const char* p) {
    // The value "refresh" of a qualifying tag is in the page as it is, with
    // gap bytes at most, or a removed block joins it from two parts. The
    // quick test passes an "f" between "e" and "r" and a "<" behind r, e, f
    // or s that may begin a removed block ("!", "s" or "n" next), where gap
    // bytes may stand for the letters (any byte up to 32 does here).
#if defined(__SSE2__)
    const TBytes16 v = Load16(p);
    // Most runs of 16 bytes hold neither letter: the rest is not needed.
    if (Mask16(Or16(IsLetter16(v, 'f'), Is16(v, '<'))) == 0) return 0u;
    const TBytes16 prev = Load16(p - 1);
    const TBytes16 next = Load16(p + 1);
    const TBytes16 prevGap = IsUpTo32(prev);
    const TBytes16 nextGap = IsUpTo32(next);
    const TBytes16 f =
        And16(And16(IsLetter16(v, 'f'), Or16(IsLetter16(prev, 'e'), prevGap)), Or16(IsLetter16(next, 'r'), nextGap));
    const TBytes16 behindWord =
        Or16(Or16(IsLetter16(prev, 'r'), IsLetter16(prev, 'e')), Or16(IsLetter16(prev, 'f'), IsLetter16(prev, 's')));
    const TBytes16 blockNext = Or16(Or16(Is16(next, '!'), nextGap), Or16(IsLetter16(next, 's'), IsLetter16(next, 'n')));
    const TBytes16 lt = And16(And16(Is16(v, '<'), Or16(behindWord, prevGap)), blockNext);
    return Mask16(Or16(f, lt));
#else
    return 0u;
#endif
}
bool IsMetaRefreshPlace(std::string_view html, std::size_t i);
