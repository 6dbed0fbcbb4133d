#include "platform/inet_url.h"

#include "platform/ascii_case.h"

std::string InetEscapeUrl(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (const char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F) {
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

