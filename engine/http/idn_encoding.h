#pragma once
// Non-ASCII host names in the ASCII form a request needs: every label that
// holds a non-ASCII character is Punycode-encoded (RFC 3492) behind "xn--".
// ASCII letters keep their case, and labels that are already encoded or hold
// characters a host label cannot have stay as they are.

#include <string>
#include <string_view>

// One label (UTF-16 code units taken as the code points of the algorithm).
// Unchanged: an empty label, a label longer than 63 code units (more than DNS
// allows), a label starting with "xn--" (any case), a label without a
// character at or above 128, and a label holding an ASCII character other
// than letters, digits and "-".
std::u16string PunycodeEncodeLabel(std::u16string_view label);

// The host cut at every ".", each UTF-8 label encoded; empty labels stay.
std::string IdnEncodeHost(std::string_view host);

// The URL with its host encoded. When nothing changes the URL comes back
// exactly as given; otherwise it is rebuilt as scheme "://" host [":" port]
// "/" path-and-query, without user name and password.
std::string IdnEncodeUrl(std::string_view url);
