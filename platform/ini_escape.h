#pragma once
// Value escaping of the ini-format files (the settings files and the user
// value store): "\" -> "\92", LF -> "\10", CR -> "\13"; unescaping undoes
// exactly that.

#include <string>
#include <string_view>

std::string IniEscape(std::string_view value);
std::string IniUnescape(std::string_view value);
