#include "foundation/file_queries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <unordered_set>
#include <utility>

#include "foundation/file_paths.h"
#include "foundation/string_case.h"
#include "platform/path_exists.h"

namespace {

bool StatFollow(const std::string& name, struct stat& st) {
    return ::stat(name.c_str(), &st) == 0;
}

// One directory entry with what a search reports of it.
struct TDirEntry {
    std::string name;
    bool isFolder = false;
};

// The entries of a folder without "." and "..", sorted by name (byte order),
// so that every listing of the system sees the same order. Symbolic links are
// reported as what they point to; a dangling link counts as a file.
std::vector<TDirEntry> ReadFolder(const std::string& folder) {
    std::vector<TDirEntry> entries;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return entries;
    const std::string prefix = folder.empty() ? std::string() : IncludeTrailingDelimiter(folder);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        const bool isFolder = StatFollow(prefix + name, st) && S_ISDIR(st.st_mode);
        entries.push_back({name, isFolder});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const TDirEntry& a, const TDirEntry& b) { return a.name < b.name; });
    return entries;
}

std::string FindInFolder(const std::string& folder, const std::string& lowerName,
                         bool recursive, std::set<std::pair<dev_t, ino_t>>& visited) {
    struct stat st {};
    if (!StatFollow(folder, st) || !S_ISDIR(st.st_mode)) return {};
    // A link that leads back up the tree is searched only once.
    if (!visited.insert({st.st_dev, st.st_ino}).second) return {};

    const std::vector<TDirEntry> entries = ReadFolder(folder);
    const std::string prefix = IncludeTrailingDelimiter(folder);
    for (const TDirEntry& e : entries)
        if (!e.isFolder && LowerCaseUtf8(e.name) == lowerName) return prefix + e.name;
    if (!recursive) return {};
    for (const TDirEntry& e : entries) {
        if (!e.isFolder) continue;
        std::string found = FindInFolder(prefix + e.name, lowerName, true, visited);
        if (!found.empty()) return found;
    }
    return {};
}

std::string SearchName(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    return LowerCaseUtf8(name);
}

}  // namespace

bool MyFileExists(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('*') != std::string::npos) return MaskHasFile(name);
    return PathExists(name, TPathKind::File);
}

bool MaskHasFile(const std::string& mask) {
    const auto slash = mask.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : mask.substr(0, slash + 1);
    const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
    if (pattern.empty()) return false;
    for (const TDirEntry& e : ReadFolder(folder))
        if (!e.isFolder && MatchesWildcard(e.name, pattern)) return true;
    return false;
}

bool MyDirectoryExists(const std::string& name) { return PathExists(name, TPathKind::Folder); }

bool GetFileDateTime(const std::string& name, TFileTime& dt) {
    dt = TFileTime{};
    struct stat st {};
    if (name.empty() || !StatFollow(name, st) || S_ISDIR(st.st_mode)) return false;
    const auto since = std::chrono::seconds(st.st_mtim.tv_sec) +
                       std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    if (since.count() == 0) return false;
    dt = TFileTime(std::chrono::duration_cast<TFileTime::duration>(since));
    return true;
}

std::int64_t GetFileSizeOf(const std::string& name) {
    struct stat st {};
    if (name.empty() || !StatFollow(name, st) || S_ISDIR(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

std::string FindFileInFolder(const std::string& folder, std::string_view name) {
    std::set<std::pair<dev_t, ino_t>> visited;
    return FindInFolder(folder, SearchName(name), false, visited);
}

std::string FindFileRecursive(const std::string& folder, std::string_view name) {
    std::set<std::pair<dev_t, ino_t>> visited;
    return FindInFolder(folder, SearchName(name), true, visited);
}

void ListFiles(const std::string& folder, std::string_view mask, std::vector<std::string>& list) {
    if (folder.empty()) return;
    const std::string prefix = IncludeTrailingDelimiter(folder);
    // The paths listed before, looked up by hash: a folder of many files costs
    // one pass, not one pass over the list per file. Names within one folder
    // are unique, so the new paths need no test among themselves.
    const std::unordered_set<std::string_view> listed(list.begin(), list.end());
    std::vector<std::string> added;
    for (const TDirEntry& e : ReadFolder(folder)) {
        if (e.isFolder) continue;
        if (!mask.empty() && !MatchesWildcard(e.name, mask)) continue;
        std::string path = prefix + e.name;
        if (!listed.contains(path)) added.push_back(std::move(path));
    }
    list.insert(list.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}
