#pragma once
// URL preparation for the HTTP layer: what a request URL must look like before
// libcurl sees it, and which URLs the layer refuses to touch at all.

#include <string>
#include <string_view>

// Every blank, control byte (below 0x20 and 0x7F) and byte of 0x80 or above
// written as "%" and two upper-case hexadecimal digits, anywhere; so too '"',
// '<' and '>' in the path and the query, and '`', '{' and '}' in the query
// (not before the path, nor in the fragment, which is never sent). All else
// unchanged: an existing "%41" stays as it is.
std::string InetEscapeUrl(std::string_view url);

// True for a host name in the reserved top-level domain "invalid" (any case,
// a trailing "." allowed): such a name can never resolve, so it is refused
// without asking any name server.
bool IsReservedInvalidHost(std::string_view host);

// The scheme of a URL (the text before "://", lower-cased) is "http" or
// "https": the only schemes the layer ever fetches.
bool IsInetScheme(std::string_view url);

