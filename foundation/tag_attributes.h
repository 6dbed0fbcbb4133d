#pragma once
// Forgiving readers and writers of single HTML tags held as text, and a
// scanner for CSS style-sheet references. Positions are 1-based byte
// positions; 0 means "none". A tag text is any text whose first "<" starts
// the tag. Attribute names are compared without regard to ASCII case.

#include <string>
#include <string_view>

// The value of the first attribute `name` that has "=" in the tag text,
// with TAB, LF and CR removed (no trimming, no entity decoding). nameStart,
// attrEnd (closing quote or last byte of an unquoted value), valueStart and
// valueEnd are positions in `tag`; an empty value has valueStart/valueEnd 0.
std::string FindTagAttributeValue(std::string_view tag, std::string_view name,
                                  int& nameStart, int& attrEnd, int& valueStart,
                                  int& valueEnd);
std::string GetTagAttribute(std::string_view tag, std::string_view name);
// The tag text without the attribute (name to attribute end); unchanged when
// the attribute is not there or has no "=".
std::string RemoveTagAttribute(std::string_view tag, std::string_view name);
// The tag text with ` name="value"` placed last, before ">" or "/>". The
// value is written as it is.
std::string SetTagAttribute(std::string_view tag, std::string_view name,
                            std::string_view value);

// The value of attribute `attrName` in the first tag `tagName` ("<META" or
// "META") of the page that has it. tagStart/tagEnd are positions in the page
// (tagEnd = the ending ">" or the page's last byte); the other four are
// positions in the tag text from tagStart to tagEnd. All 0 when no tag has it.
std::string FindTagAttribute(std::string_view page, std::string_view tagName,
                             std::string_view attrName, int& tagStart, int& tagEnd,
                             int& nameStart, int& attrEnd, int& valueStart,
                             int& valueEnd);
// The same with only the tag's positions.
std::string FindTagAttribute(std::string_view page, std::string_view tagName,
                             std::string_view attrName, int& tagStart, int& tagEnd);
std::string FindPageTagAttribute(std::string_view page, std::string_view tagName,
                                 std::string_view attrName);
// The value of the attribute in the first tag of that kind that has it, ""
// when none ("<A", "HREF").
std::string GetFirstTagAttribute(std::string_view html, std::string_view tagStart,
                                 std::string_view attrName);

// The folder URL of the page's first BASE tag's HREF ("\" -> "/", trimmed,
// normalised, cut back to its folder when it names a file); "" when there is
// none; a lone "/" is returned as it is.
std::string ApplyBaseHref(std::string_view page);

// The first "@import" rule or "url(" reference of CSS text: position of the
// "@" or "u" (1-based) and the length up to the scan point (behind "import"
// and an optional "url", or up to the "("). Both -1 when there is none.
void FindCssImportOrUrl(std::string_view css, int& position, int& length);
