#pragma once
// What the HTTP client takes from each response: the header text and its
// report, the redirect target of a Location or Refresh header, the content
// coding, the status code and the cookies. Pure functions of their inputs.

#include <cstdint>
#include <string>
#include <string_view>

struct TParsedResponseHeaders {
    // The response's raw header lines, then the request's, CRLF between lines.
    std::string responseHeaders;
    // "hdr> " lines, "cookie> " lines, "Relocation: " and "Statuscode: ".
    std::string report;
    // The jar after the response's Set-Cookie headers.
    std::string cookies;
    // The last Content-Encoding value; empty when there was none.
    std::string contentEncoding;
    // The absolute, normalised, IDN-encoded redirect target, or empty.
    std::string relocation;
    // A relocation was found in this response.
    bool redirected = false;
    // The number formed by the digits of the status-code text (0 when none).
    std::int32_t statusCode = 0;
};

// rawResponseHeaders: the response's raw header lines (status line first);
// rawRequestHeaders: the request's (request line first); statusCodeText: the
// digits of the last status line ("200"), empty when no response came; url:
// the URL that was requested; cookies: the jar before this response. The jar
// is filled only when useWinInetCookies is False. A relocation is found for
// any status: a Location header beats a Refresh header, which counts only
// with a delay of at most 1 second. Never throws.
TParsedResponseHeaders ParseResponseHeaders(std::string_view rawResponseHeaders,
                                            std::string_view rawRequestHeaders,
                                            std::string_view statusCodeText,
                                            std::string_view url, std::string_view cookies,
                                            bool useWinInetCookies);

// The Location text made absolute against the page URL, normalised and
// IDN-encoded. Empty only for a Location that equals the page's host (any
// case): no relocation.
std::string ResolveLocation(std::string_view pageUrl, std::string_view location);

// The value of the last line "name: value" of a header text (lines may carry
// the log prefixes "hdr>" or "cmd>"); the name is compared without regard to
// ASCII case. Empty when no line has it.
std::string GetHeaderValue(std::string_view headerText, std::string_view name);
