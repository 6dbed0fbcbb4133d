#pragma once
// The loaded source file of the current bookmark source: its file name (for a
// web site the root URL) and its whole text in UTF-8. The readers fill it;
// the window caption, the column dialogs and the report read it.

#include <string>
#include <string_view>

struct TCheckFile {
    std::string FileName;
    std::string Text;

    // Empties the name and the text.
    void Clear();
    // Text := the file FileName as UTF-8; the Chromium sources' text is then
    // escape-decoded. False when the file could not be read.
    bool LoadFromFile(std::string_view sourceName);
    // Decodes the JSON escapes inside the strings of Text.
    void DecodeJsonEscapes();
};
