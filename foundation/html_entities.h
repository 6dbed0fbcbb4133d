#pragma once
// HTML character references to text and back, and live links in caption
// text. Every routine works on UTF-8, never fails and keeps no state.
//
// The two decoders handle disjoint sets of references and callers run both:
// DecodeHtmlEntities (or DecodeHtmlEntitiesToEnd) first and
// DecodeBasicEntities second for page texts, titles and link names; the
// caption renderer uses the other order. Link values take neither: they go
// through DecodeAttributeValue alone, once, when they are read.

#include <string>
#include <string_view>

// Named references (case-exact, Latin-1 set and a few more), the blank
// entities nbsp/ensp/emsp and numeric references ("&#233;", "&#xE9;").
// The references of the four markup characters are left for
// DecodeBasicEntities. spaceEntities and numericEntities switch the blank
// entities and the numeric references off for callers that want only names.
// A numeric reference above U+10FFFF, in the surrogate range or too long to
// be a code point stays as written, and so does one whose "&" is less than
// nine bytes from the end of s.
std::string DecodeHtmlEntities(std::string_view s, bool spaceEntities = true,
                               bool numericEntities = true);

// DecodeHtmlEntities with blanks and numeric references on, reading a
// numeric reference however close to the end of s it stands: for a page's
// runs of text, which end at the next tag ("Python &#187;"). A reference cut
// off by the end of s ("&#", "&#18") stays as written.
std::string DecodeHtmlEntitiesToEnd(std::string_view s);

// "&lt;", "&gt;", "&amp;", "&quot;" (any case) and the decimal references
// 60, 62, 38 and 34.
std::string DecodeBasicEntities(std::string_view s);

// "&" -> "&amp;", then "<", ">" and the double quote.
std::string EncodeHtmlEntities(std::string_view s);

// An attribute value (a link's address above all) with its character
// references decoded once, as a browser decodes them in an attribute: every
// decimal or hexadecimal reference, with or without ";" (0, surrogates and
// values above U+10FFFF give U+FFFD, 0x80..0x9F the Windows-1252 character
// the HTML standard names); every name this decoder knows when ";" ends it;
// a Latin-1 name, amp, lt, gt or quot (or AMP, LT, GT, QUOT, COPY, REG)
// without ";" unless "=" or a letter or digit follows it. Anything else, a malformed reference too,
// stays as written. So "?a=1&copy=2" and "&amp;amp;" give "?a=1&copy=2" and
// "&amp;".
std::string DecodeAttributeValue(std::string_view s);

// Wraps every URL of a caption-HTML text in <a href="...">...</a>; "&lt;"
// and "&gt;" never become part of a link. Escapes nothing.
std::string HtmlEscapeAndLinkify(std::string_view s);
