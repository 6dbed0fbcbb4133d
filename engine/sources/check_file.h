#pragma once
// The loaded source file of the current bookmark source: its file name (for a
// web site the root URL) and its whole text in UTF-8. The readers fill it;
// the window caption, the column dialogs and the report read it.

#include <string>

struct TCheckFile {
    std::string FileName;
    std::string Text;
};
