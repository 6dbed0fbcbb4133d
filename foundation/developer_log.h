#pragma once
// The developer log: lines and caught exceptions written only on the maker's
// developer machine. Every layer from the foundation up may call it; until the
// shared-memory log is part of the program these calls do nothing at all.

#include <exception>
#include <string_view>

void DebugLog(std::string_view text);
void DebugLogException(const std::exception& e, std::string_view text);
