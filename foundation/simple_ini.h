#pragma once
// The key=value job file: the exchange format between the main program and
// the browser helper program. UTF-8 without byte-order mark, CR LF lines,
// keys compared without regard to ASCII case, values escaped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// IniEscape and IniUnescape: the value escaping of both ini formats.
#include "platform/ini_escape.h"

// Optional blanks, optional sign, decimal digits, nothing after; within the
// signed 32-bit range. False (value untouched) otherwise.
bool ParseInt32(std::string_view s, std::int32_t& value);

class TMySimpleIni {
public:
    // An empty section name means no header line.
    explicit TMySimpleIni(std::string sectionName = {});

    // Reads the file (LoadTextFile) and always replaces the lines with what
    // was read: a failed read leaves the store empty.
    bool LoadFromFile(const std::string& fileName);
    // Splits at CR LF, LF or CR; drops bytes below 33 at every line's start.
    void SetText(std::string_view text);

    // The first matching line's value, unescaped and trimmed; def unchanged
    // when no line matches.
    std::string ReadString(std::string_view key, std::string_view def) const;
    std::int32_t ReadInteger(std::string_view key, std::int32_t def) const;
    // Replaces the first matching line (key spelled as given now), else appends.
    void WriteString(std::string_view key, std::string_view value);
    // WriteString of the value as signed decimal text.
    void WriteInteger(std::string_view key, std::int32_t value);

    // Every line followed by CR LF, with "[section]" in front when a section
    // name is set and the text does not already hold it.
    std::string GetText() const;
    // SaveTextFile of GetText, without byte-order mark.
    bool SaveToFile(const std::string& fileName) const;

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    int FindKeyLine(std::string_view key) const;

    std::string sectionName_;
    std::vector<std::string> lines_;
};

// The marker that completes a job file: the same name with its extension
// replaced by ".done" ("a/b.ini" gives "a/b.done"; a name without extension
// gets ".done" added). Whoever writes the result writes the marker last.
std::string JobMarkerFileName(std::string_view jobFile);

// One-shot read: the default when the file or the key is missing.
std::string SimpleIniReadString(const std::string& fileName, std::string_view key,
                                std::string_view def);
