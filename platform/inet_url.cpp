#include "platform/inet_url.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace {

// Printable characters that go in percent form all the same, as no URL may
// hold them raw: in the path and the query, and in the query alone.
bool EscapedInPathAndQuery(char c) { return c == '"' || c == '<' || c == '>'; }
bool EscapedInQuery(char c) { return c == '`' || c == '{' || c == '}'; }

}  // namespace

std::string InetEscapeUrl(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The path begins after the authority ("scheme://host:port"); without a
    // scheme the whole text counts as path. The fragment is never sent.
    std::size_t pathStart = 0;
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos)
        pathStart = std::min(url.find_first_of("/?#", scheme + 3), url.size());
    const std::size_t fragment = std::min(url.find('#', pathStart), url.size());
    const std::size_t query = std::min(url.find('?', pathStart), fragment);
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        const auto b = static_cast<unsigned char>(c);
        const bool inTarget = i >= pathStart && i < fragment;
        if (b <= 0x20 || b >= 0x7F || (inTarget && EscapedInPathAndQuery(c)) ||
            (i > query && i < fragment && EscapedInQuery(c))) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

bool IsReservedInvalidHost(std::string_view host) {
    std::string h = AsciiLowerCase(host);
    if (!h.empty() && h.back() == '.') h.pop_back();
    constexpr std::string_view kTld = "invalid";
    if (h == kTld) return true;
    return h.size() > kTld.size() && h.compare(h.size() - kTld.size(), kTld.size(), kTld) == 0 &&
           h[h.size() - kTld.size() - 1] == '.';
}

bool IsInetScheme(std::string_view url) {
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return false;
    const std::string scheme = AsciiLowerCase(url.substr(0, sep));
    return scheme == "http" || scheme == "https";
}

