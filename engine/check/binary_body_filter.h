#pragma once
// Which responses are read only far enough to show that they answer: a file
// of a download type, or a body that is not text. The check worker and the
// log window's request cut such a body to 1000 bytes (MaxKB 1), so a binary
// resource is never downloaded whole.

#include <string_view>

// True when the file name of the requested URL (without query and anchor)
// has a download extension (archives, installers, office documents, PDF,
// audio, video and the like; case ignored), or else when the last
// "Content-Type" of the header text, lower-cased, neither starts with "text/"
// nor contains "/html", "/xhtml" or "charset="; no Content-Type counts as not
// text. The requested URL decides, not that of a redirect target.
bool IsBinaryBody(std::string_view requestUrl, std::string_view headers);
