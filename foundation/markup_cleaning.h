#pragma once
// Text-level preparation of downloaded HTML before it is parsed or shown.
// Both routines are linear in the length of the page.

#include <string>
#include <string_view>

// Rewrites the variant markers of conditional comments into "<!--[if" and
// "<![endif]-->" and removes every blank after "</". No block is removed.
std::string RemoveConditionalComments(std::string_view html);

// The page (after RemoveConditionalComments) without script blocks,
// noscript blocks (unless keepNoscript) and plain comments. Conditional
// comments, comments inside style blocks and style blocks themselves stay;
// unclosed blocks and unterminated comments stay. Byte 8 never survives.
std::string RemoveScriptsAndStyles(std::string_view html, bool keepNoscript = false);
