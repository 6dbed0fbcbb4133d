#pragma once
// The HTTP client's decoding of a response body by its Content-Encoding.

#include <optional>
#include <string>
#include <string_view>

// One line for the client's log.
struct TContentDecodingLog {
    int level = 0;
    std::string text;
};

// Decodes the body in place when the coding (trimmed, ASCII lower-cased) is
// "gzip", "br" or "deflate"; any other value (also "x-gzip" or a list of
// codings) leaves the body alone and gives no line. A decoder that gives
// nothing, or throws, keeps the body. url is the request's URL, named in the
// line of a failed decoding.
std::optional<TContentDecodingLog> DecodeContentBody(std::string_view contentEncoding,
                                                     std::string& body, std::string_view url);
