#include "engine/check/edge_cache_cleanup.h"

void CleanupEdgeCacheDirs(bool /*all*/) {}
