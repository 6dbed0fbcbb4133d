#pragma once
// Removes the per-job browser-data folders that the helper program leaves in
// the edge-data folder.

// Every folder directly in the edge-data folder goes with its contents: with
// all each one, else only those whose last change lies at least 3 whole
// minutes back (younger ones may belong to a job under way). Plain files and
// symbolic links are never touched, nor followed. Failures are silent.
void CleanupEdgeCacheDirs(bool all);
