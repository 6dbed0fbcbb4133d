#pragma once
// Removes the per-job browser-data folders that the helper program leaves in
// the edge-data folder.

#include <string>

// Every folder directly in the edge-data folder goes with its contents: with
// all each one, else only those whose last change lies at least 3 whole
// minutes back (younger ones may belong to a job under way). A folder that a
// running job has claimed stays in either case. Plain files and symbolic
// links are never touched, nor followed. Failures are silent.
void CleanupEdgeCacheDirs(bool all);

// Claims a browser-data folder for a job while the object lives: a helper
// still runs on it, and deleting it under the browser would end that browser
// with an error. Safe on any thread.
class TEdgeCacheDirClaim {
public:
    explicit TEdgeCacheDirClaim(std::string folder);
    ~TEdgeCacheDirClaim();
    TEdgeCacheDirClaim(const TEdgeCacheDirClaim&) = delete;
    TEdgeCacheDirClaim& operator=(const TEdgeCacheDirClaim&) = delete;

private:
    std::string folder_;
};
