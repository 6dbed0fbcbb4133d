#include "foundation/ini_file.h"
#include "foundation/string_routines.h"

#include <algorithm>
#include <utility>

#include "foundation/critical_section.h"
#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "foundation/module_startup.h"
#include "foundation/simple_ini.h"
#include "foundation/text_encoding.h"
#include "platform/ascii_case.h"

namespace {

// A header is a line that, trimmed, starts with "["; its name runs from the
// second to the next-to-last character (the "]" is not checked). The one test
// for finding a section, ending one (for reading, writing and erasing) and
// tidying, so an indented header is a header everywhere.
bool IsHeaderLine(std::string_view line) {
    const std::string_view t = TrimView(line);
    return !t.empty() && t.front() == '[';
}

bool HeaderNameIs(std::string_view line, std::string_view section) {
    const std::string_view t = TrimView(line);
    if (!IsHeaderLine(t)) return false;
    const std::string_view name = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string_view();
    return AsciiSameText(name, section);
}

// The key is the text before the first "=", exactly as it stands, and only
// when the "=" is not the first character.
bool LineKeyIs(std::string_view line, std::string_view key) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    return AsciiSameText(line.substr(0, eq), key);
}


}  // namespace

TMyIniFile::TMyIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    if (!fileName_.empty()) LoadFromFile(fileName_);
}

TMyIniFile::~TMyIniFile() {
    try {
        if (!fileName_.empty() && !loadFailed_ && GetText() != savedText_) Save();
    } catch (...) {
        // A failed save is not reported; the file keeps its previous content.
    }
}

bool TMyIniFile::LoadFromFile(const std::string& fileName) {
    if (!MyFileExists(fileName)) return false;
    std::string raw;
    if (!LoadFileTo(raw, fileName)) {
        // The file is there but we could not read it: saving our few lines
        // over it would destroy the user's settings.
        if (fileName == fileName_) loadFailed_ = true;
        return false;
    }
    // AnyTextToUtf8 drops a UTF-8 byte-order mark itself and needs a UTF-16
    // mark to decode UTF-16, so the mark is not stripped beforehand.
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    lines_ = SplitTextLines(AnyTextToUtf8(std::move(raw)));
    savedText_ = GetText();
    if (fileName == fileName_) loadFailed_ = false;
    return true;
}

int TMyIniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (HeaderNameIs(lines_[i], section)) return static_cast<int>(i);
    return -1;
}

int TMyIniFile::FindKey(std::string_view section, std::string_view key) const {
    if (lines_.empty()) return -1;
    const int header = FindSection(section);
    if (header < 0) return -1;
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        if (LineKeyIs(line, key)) return static_cast<int>(i);
        if (IsHeaderLine(line)) return -1;
    }
    return -1;
}

std::string TMyIniFile::ReadRaw(std::string_view section, std::string_view key) const {
    const int i = FindKey(section, key);
    if (i < 0) return {};
    const std::string& line = lines_[static_cast<std::size_t>(i)];
    return line.substr(line.find('=') + 1);
}

std::string TMyIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view def) const {
    std::string value(TrimView(IniUnescape(ReadRaw(section, key))));
    return value.empty() ? std::string(def) : value;
}

std::int32_t TMyIniFile::ReadInteger(std::string_view section, std::string_view key,
                                     std::int32_t def) const {
    try {
        std::int32_t v = def;
        return ParseInt32(ReadRaw(section, key), v) ? v : def;
    } catch (...) {
        return def;
    }
}

bool TMyIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const std::string raw = ReadRaw(section, key);
    if (raw == "0") return false;
    if (raw == "1") return true;
    return def;
}

void TMyIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    WriteRaw(section, key, IniEscape(value));
}

void TMyIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteRaw(section, key, std::to_string(value));
}

void TMyIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteRaw(section, key, value ? "1" : "0");
}

void TMyIniFile::WriteRaw(std::string_view section, std::string_view key, std::string_view value) {
    WriteValueAt(FindOrAddSection(section), key, value);
}

int TMyIniFile::FindOrAddSection(std::string_view section) {
    const int header = FindSection(section);
    if (header >= 0) return header;
    lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    return static_cast<int>(lines_.size()) - 1;
}

void TMyIniFile::WriteValueAt(int header, std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    std::size_t i = static_cast<std::size_t>(header) + 1;
    for (; i < lines_.size(); ++i) {
        const std::string& current = lines_[i];
        if (LineKeyIs(current, key)) {
            lines_[i] = std::move(line);
            return;
        }
        if (IsHeaderLine(current)) break;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), std::move(line));
}

void TMyIniFile::EraseSection(std::string_view section) {
    int header = FindSection(section);
    if (header < 0) return;
    auto first = static_cast<std::size_t>(header);
    if (first > 0 && TrimView(lines_[first - 1]).empty()) --first;
    std::size_t last = static_cast<std::size_t>(header) + 1;
    while (last < lines_.size() && !IsHeaderLine(lines_[last])) ++last;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                 lines_.begin() + static_cast<std::ptrdiff_t>(last));
}

std::string TMyIniFile::GetText() const {
    std::size_t size = 0;
    for (const std::string& line : lines_) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// No blank line anywhere except one before every header that is not the
// file's first line.
void TMyIniFile::Tidy() {
    std::vector<std::string> tidy;
    tidy.reserve(lines_.size() + lines_.size() / 8);
    for (std::string& line : lines_) {
        if (TrimView(line).empty()) continue;
        if (!tidy.empty() && IsHeaderLine(line)) tidy.emplace_back();
        tidy.push_back(std::move(line));
    }
    lines_ = std::move(tidy);
}

void TMyIniFile::Save() {
    if (fileName_.empty()) return;
    Tidy();
    const std::string text = GetText();
    SaveTextFile(fileName_, text, false);
    savedText_ = text;
}

std::string IniReadString(const std::string& fileName, std::string_view section,
                          std::string_view key, std::string_view def) {
    try {
        // The whole read under the lock: never half of a file this process writes.
        TMyLockGuard lock(MyToolLock());
        TMyIniFile ini(fileName);
        return ini.ReadString(section, key, def);
    } catch (...) {
        return std::string(def);
    }
}

bool IniReadBool(const std::string& fileName, std::string_view section, std::string_view key,
                 bool def) {
    return IniReadString(fileName, section, key, def ? "1" : "0") == "1";
}
