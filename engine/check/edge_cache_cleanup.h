#pragma once
// Removes the per-job browser-data folders that the helper program leaves in
// the edge-data folder: with all every one, else only those at least 3
// minutes old. Until the recheck runner is part of the program there are no
// such folders and the call does nothing.

void CleanupEdgeCacheDirs(bool all);
