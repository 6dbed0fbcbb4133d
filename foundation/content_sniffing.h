#pragma once
// Quick guesses of what a downloaded body is.

#include <string_view>

// No binary type sniffed, and the text contains "<!doctype", "<html",
// "<head" or "<body" (any case) and ">".
bool LooksLikeHtml(std::string_view s);
// No binary type sniffed, the trimmed text is not "<...>", and it contains
// "{", "}" and "function".
bool LooksLikeJavaScript(std::string_view s);
// The text looks like a JSON object: "{...}" with a double quote and ":".
bool GetBodyTextKind(std::string_view s);
// "<svg..." or "<?xml...<svg...", with "</svg" somewhere.
bool LooksLikeSvg(std::string_view s);
// The content (not a name) says WebP.
bool IsWebPData(std::string_view data);
