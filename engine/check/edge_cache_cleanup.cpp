/*
 * Sweeps the edge-data folder in two passes: the first picks the subfolders that are old enough,
 * or all on request, and the second deletes them. Claims and the sweep meet in one process-wide
 * set of paths behind a mutex, where the sweep skips what it finds. Paths are compared as text, so
 * a claim must spell its folder as the sweep does: edge-data folder, slash, name.
 */
#include "engine/check/edge_cache_cleanup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "foundation/elapsed_time.h"
#include "foundation/file_delete.h"

namespace {

struct TDirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// A file-system time as the local date-time the age is measured in.
TDateTime LocalDateTime(const timespec& time) {
    std::tm local{};
    ::localtime_r(&time.tv_sec, &local);
    TTraceDateParts parts;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    parts.msec = static_cast<int>(time.tv_nsec / 1000000);
    return EncodeTraceDateTime(parts);
}

// The folders of the jobs under way, by full path.
struct TClaims {
    std::mutex lock;
    // A multiset, so a folder claimed twice stays claimed until both claims are gone.
    std::multiset<std::string> folders;
};

TClaims& Claims() {
    static TClaims claims;
    return claims;
}

bool IsClaimed(const std::string& folder) {
    TClaims& claims = Claims();
    std::lock_guard guard(claims.lock);
    return claims.folders.count(folder) > 0;
}

}  // namespace

TEdgeCacheDirClaim::TEdgeCacheDirClaim(std::string folder) : folder_(std::move(folder)) {
    TClaims& claims = Claims();
    std::lock_guard guard(claims.lock);
    claims.folders.insert(folder_);
}

TEdgeCacheDirClaim::~TEdgeCacheDirClaim() {
    TClaims& claims = Claims();
    std::lock_guard guard(claims.lock);
    const auto it = claims.folders.find(folder_);
    // Erasing by iterator drops one entry; erasing by value would drop every claim on this path.
    if (it != claims.folders.end()) claims.folders.erase(it);
}

void CleanupEdgeCacheDirs(bool all) {
    try {
        const std::string folder = Engine().EdgeDataDir;
        if (folder.empty()) return;
        // Collected first, so that nothing is deleted while readdir still walks the folder.
        std::vector<std::string> doomed;
        {
            const std::unique_ptr<DIR, TDirCloser> listing(::opendir(folder.c_str()));
            if (!listing) return;
            while (const dirent* entry = ::readdir(listing.get())) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..") continue;
                const std::string path = folder + "/" + name;
                struct stat info {};
                // A link to a folder is not a folder of ours.
                if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
                if (IsClaimed(path)) continue;
                // In whole minutes, an age of 2:59 counts as 2 and stays, 3:00 counts as 3 and
                // goes.
                if (all || MinutesSince(LocalDateTime(info.st_mtim)) > 2) doomed.push_back(path);
            }
        }
        for (const std::string& path : doomed) DeleteFolderContents(path, true);
    } catch (...) {
        // A folder in use stays for a later call.
    }
}
