#pragma once
// The developer log calls of the HTTP client and the body decoders. They write
// only on the maker's developer machine; until the shared-memory developer log
// is part of the program they do nothing at all.

#include <exception>
#include <string_view>

void DebugLog(std::string_view text);
void DebugLogException(const std::exception& e, std::string_view text);
