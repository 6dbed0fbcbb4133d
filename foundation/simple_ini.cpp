/*
 * Keeps an INI text as a list of lines and reads or replaces "key=value" entries in it. Loading
 * goes through SetText, which fills the list; reads and writes find their line with FindKeyLine,
 * and GetText joins the lines again for saving. Section headers are lines like the others and play
 * no part in a lookup, so the first matching key in the whole text counts.
 */
#include "foundation/simple_ini.h"

#include <limits>
#include <utility>

#include "foundation/file_io.h"
#include "foundation/file_paths.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "platform/ascii_case.h"

namespace {

// The line starts with key + "=", the key compared without regard to ASCII case.
bool LineHasKey(std::string_view line, std::string_view key) {
    // The size test comes first because it makes the index valid. The "=" must follow the key
    // directly, so "Port =1" is no match for "Port".
    return line.size() > key.size() && line[key.size()] == '=' && AsciiStartsText(line, key);
}

}  // namespace

bool ParseInt32(std::string_view s, std::int32_t& value) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Stops before v can overflow, yet lets 2147483648 through because "-2147483648" is valid;
        // without the minus sign the range check below refuses it.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

TMySimpleIni::TMySimpleIni(std::string sectionName) : sectionName_(std::move(sectionName)) {}

bool TMySimpleIni::LoadFromFile(const std::string& fileName) {
    std::string text;
    const bool ok = LoadTextFile(fileName, text);
    // Runs after a failed load too, so entries from an earlier load never remain.
    SetText(text);
    return ok;
}

void TMySimpleIni::SetText(std::string_view text) {
    lines_.clear();
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        std::size_t from = start;
        while (from < end && static_cast<unsigned char>(text[from]) < 33) ++from;
        lines_.emplace_back(text.substr(from, end - from));
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        // A break at the very end adds no empty line: "a=1\r\n" gives one line.
        start = end + 1;
    }
}

int TMySimpleIni::FindKeyLine(std::string_view key) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (LineHasKey(lines_[i], key)) return static_cast<int>(i);
    return -1;
}

std::string TMySimpleIni::ReadString(std::string_view key, std::string_view def) const {
    const int i = FindKeyLine(key);
    // The default goes back as it is, neither unescaped nor trimmed.
    if (i < 0) return std::string(def);
    return TrimText(IniUnescape(std::string_view(lines_[i]).substr(key.size() + 1)));
}

std::int32_t TMySimpleIni::ReadInteger(std::string_view key, std::int32_t def) const {
    try {
        const std::string s = ReadString(key, std::to_string(def));
        std::int32_t v = def;
        return ParseInt32(s, v) ? v : def;
    } catch (...) {
        return def;
    }
}

void TMySimpleIni::WriteString(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += IniEscape(value);
    // With duplicate keys only the first line is replaced, the one reads find. A new key goes to
    // the end, whatever section stands last there.
    const int i = FindKeyLine(key);
    if (i >= 0)
        lines_[i] = std::move(line);
    else
        lines_.push_back(std::move(line));
}

void TMySimpleIni::WriteInteger(std::string_view key, std::int32_t value) { WriteString(key, std::to_string(value)); }

std::string TMySimpleIni::GetText() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    if (!sectionName_.empty()) {
        const std::string header = "[" + LowerCaseUtf8(sectionName_) + "]";
        // The header counts as present anywhere in the text, in any case; otherwise it goes in
        // front of all lines.
        if (LowerCaseUtf8(text).find(header) == std::string::npos)
            text.insert(0, "[" + sectionName_ + "]\r\n");
    }
    return text;
}

bool TMySimpleIni::SaveToFile(const std::string& fileName) const {
    return SaveTextFile(fileName, GetText(), false);
}

std::string JobMarkerFileName(std::string_view jobFile) { return ChangeFileExt(jobFile, ".done"); }

std::string SimpleIniReadString(const std::string& fileName, std::string_view key,
                                std::string_view def) {
    TMySimpleIni ini;
    ini.LoadFromFile(fileName);
    return ini.ReadString(key, def);
}
