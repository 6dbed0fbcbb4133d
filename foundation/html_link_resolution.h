#pragma once
// Value clean-up shared by the link, image and style-sheet resolution of
// TMyHtmlParserCore (the operations themselves are its members).

#include <string>
#include <string_view>

// Undoes an address written into a page as escaped JSON: a value that both
// begins and ends with a backslash + double quote loses them, then every
// backslash-slash pair becomes "/".
std::string UnescapeJsonLink(std::string_view value);

// The address of the candidate with the largest width of a srcset list
// ("a.jpg 300w, b.jpg 800w" gives "b.jpg"). A candidate needs a descriptor;
// its digits are the width and only a strictly larger width wins, so a list
// without widths gives "".
std::string PickWidestSrcsetCandidate(std::string_view srcset);
