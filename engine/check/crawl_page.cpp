#include "engine/check/crawl_page.h"

void CrawlPage(TBookmark* /*bookmark*/, std::string_view /*headers*/, std::string_view /*body*/) {}
