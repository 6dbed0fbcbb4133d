/*
 * Both functions search with the same pattern and differ only in how many matches they return.
 */
#include "foundation/url_find.h"

#include "foundation/regex_functions.h"

std::string FindFirstUrl(std::string_view text) { return RegexFindFirst(text, kFindUrlPattern, false); }

std::string FindAllUrls(std::string_view text) { return RegexFindAll(text, kFindUrlPattern, false); }
