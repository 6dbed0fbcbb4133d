#pragma once
// The loaded source file of the current bookmark source: its file name (for a
// web site the root URL) and its whole text in UTF-8. The readers fill it;
// the window caption, the column dialogs and the report read it. The
// Firefox reader keeps its connection to the copied database here.

#include <memory>
#include <string>
#include <string_view>

#include "engine/sources/sqlite_database.h"

struct TCheckFile {
    std::string FileName;
    std::string Text;
    // Never null; closed except while the Firefox reader reads.
    std::unique_ptr<TSQLiteDatabase> Database = std::make_unique<TSQLiteDatabase>();

    // Empties the name and the text; the database is replaced by a new closed
    // one.
    void Clear();
    // Text := the file FileName as UTF-8; the Chromium sources' text is then
    // escape-decoded. False when the file could not be read.
    bool LoadFromFile(std::string_view sourceName);
    // Decodes the JSON escapes inside the strings of Text; a quote or a
    // backslash keeps its backslash (see UnescapeQuotesAndBackslashes).
    void DecodeJsonEscapes();
};

// A string of the decoded Chromium text as the browser holds it: the pairs
// backslash-quote and backslash-backslash, read left to right, become the
// single character; every other backslash stays.
std::string UnescapeQuotesAndBackslashes(std::string_view s);

// The form in which the decoded text holds a string: a backslash before
// every quote and every backslash.
std::string EscapeQuotesAndBackslashes(std::string_view s);
