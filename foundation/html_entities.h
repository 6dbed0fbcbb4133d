#pragma once
// HTML character references to text and back, and live links in caption
// text. Every routine works on UTF-8, never fails and keeps no state.
//
// The two decoders handle disjoint sets of references and callers run both:
// DecodeHtmlEntities (or DecodeHtmlEntitiesToEnd) first and
// DecodeBasicEntities second for page texts, titles and link names; the
// caption renderer uses the other order.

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

// Rewrites numeric references of URL values: values up to 128 become their
// byte, larger ones "&#<decimal>;"; a reference without digits or without
// ";" is dropped together with the byte behind it.
std::string NormalizeNumericEntities(std::string_view s);

// Wraps every URL of a caption-HTML text in <a href="...">...</a>; "&lt;"
// and "&gt;" never become part of a link. Escapes nothing.
std::string HtmlEscapeAndLinkify(std::string_view s);
