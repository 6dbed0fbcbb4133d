/*
 * Keeps named values in one ini-format text file that is read and written as a whole. Reading and
 * writing both load the lines into a vector, find the section header by index and search from
 * there to the next header. A reader unescapes what follows the "="; a writer changes or inserts
 * one line and writes all lines back. Nothing is cached between calls, so each call works on the
 * file as it is then.
 */
#include "platform/user_value_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/ini_escape.h"
#include "platform/special_folders.h"
#include "platform/safe_files.h"
#include "platform/text_lines.h"

namespace {

std::string_view KeyName(std::string_view key) {
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    return key;
}

bool LoadLines(const std::string& file, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ForEachLine(text, TLineEnds::LfOrCrLf, TEmptyLines::Keep,
                [&lines](std::string_view line) { lines.emplace_back(line); });
    return true;
}

bool IsSectionLine(const std::string& line) { return !line.empty() && line.front() == '['; }

// Both sides go through KeyName, so a stored "[\A\B]" also matches the key "A\B".
bool IsSection(const std::string& line, std::string_view key) {
    return IsSectionLine(line) && line.size() >= 2 && line.back() == ']' &&
           AsciiSameText(KeyName(std::string_view(line).substr(1, line.size() - 2)), KeyName(key));
}

// Index of the name's line inside the section that starts at header, or -1.
int FindValueLine(const std::vector<std::string>& lines, int header, std::string_view name) {
    // Blank lines do not end a section, only the next header does. With duplicate names the first
    // line wins.
    for (int i = header + 1; i < static_cast<int>(lines.size()) && !IsSectionLine(lines[i]); ++i) {
        const auto eq = lines[i].find('=');
        // Only the first "=" splits the line: "a=b=c" is the name "a" with the value "b=c".
        if (eq != std::string::npos && AsciiSameText(std::string_view(lines[i]).substr(0, eq), name)) return i;
    }
    return -1;
}

int FindSectionLine(const std::vector<std::string>& lines, std::string_view key) {
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (IsSection(lines[i], key)) return i;
    return -1;
}

bool WriteWhole(const std::string& file, const std::string& text) {
    // The temporary file lies beside the target so that rename stays within one folder and swaps
    // the content in a single step. The process id keeps the names of different processes apart.
    const std::string temp = file + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = WriteAllToFd(fd, text);
    // close can still report a failed write, so it has to count before the rename replaces the old
    // file.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

std::string UserValueStoreFile() {
    const std::string appData = GetAppDataFolder();
    if (appData.empty()) return {};
    return (appData == "/" ? std::string() : appData) + "/tollav/user-values.ini";
}

bool ReadUserValue(std::string_view key, std::string_view name, std::string& value) {
    value.clear();
    const std::string file = UserValueStoreFile();
    std::vector<std::string> lines;
    if (file.empty() || !LoadLines(file, lines)) return false;
    const int header = FindSectionLine(lines, key);
    if (header < 0) return false;
    const int line = FindValueLine(lines, header, name);
    if (line < 0) return false;
    value = IniUnescape(std::string_view(lines[line]).substr(lines[line].find('=') + 1));
    return true;
}

bool WriteUserValue(std::string_view key, std::string_view name, std::string_view value) {
    const std::string file = UserValueStoreFile();
    if (file.empty() || KeyName(key).empty() || name.empty()) return false;
    if (!CreatePrivateFolders(file.substr(0, file.rfind('/')))) return false;

    std::vector<std::string> lines;
    LoadLines(file, lines);
    // Escaped line breaks keep the entry on one line, which the search by lines relies on.
    const std::string entry = std::string(name) + "=" + IniEscape(value);
    int header = FindSectionLine(lines, key);
    if (header < 0) {
        // One blank line sets the new section off, unless the file already ends with one.
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back("[" + std::string(KeyName(key)) + "]");
        lines.push_back(entry);
    } else if (const int line = FindValueLine(lines, header, name); line >= 0) {
        lines[line] = entry;
    } else {
        // After the section's last value line.
        int at = header + 1;
        while (at < static_cast<int>(lines.size()) && !IsSectionLine(lines[at]) && !lines[at].empty()) ++at;
        // The scan also stops at a blank line, so the entry lands before the gap between sections:
        // header at 0, values at 1 and 2, blank at 3 gives an insert at 3.
        lines.insert(lines.begin() + at, entry);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return WriteWhole(file, text);
}
