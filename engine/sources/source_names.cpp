/*
 * Sorts source names into groups by exact, case-sensitive comparison with the shared name
 * constants; the question about the current source applies the same test to the engine state.
 */
#include "engine/sources/source_names.h"

#include "engine/engine_state.h"

bool IsChromiumSourceName(std::string_view source) {
    return source == kSourceChrome || source == kSourceEdge || source == kSourceBrave ||
           source == kSourceVivaldi;
}

bool IsBrowserSourceName(std::string_view source) {
    return IsChromiumSourceName(source) || source == kSourceFirefox;
}

bool IsBrowserSource() { return IsBrowserSourceName(Engine().CurrentSource); }
