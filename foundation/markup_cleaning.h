#pragma once
// Text-level preparation of downloaded HTML before it is parsed or shown.
// Both routines are linear in the length of the page.

#include <cstddef>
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

// False when no block that RemoveScriptsAndStyles removes can begin at the
// "<" at html[at]; True for a comment start ("<!") and an opening script or
// noscript tag. Lets a caller tell, without running the removal, where it
// can join the text before a block to the text behind it.
bool MayBeginRemovedBlock(std::string_view html, std::size_t at);
// The same for the ">" at html[at] and the end of such a block: True for
// the end of a comment ("-->"), for "/>" and for the ">" of a closing
// script or noscript tag.
bool MayEndRemovedBlock(std::string_view html, std::size_t at);
