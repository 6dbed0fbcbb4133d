// The URL tools on untrusted addresses: splitting, normalising, resolving
// against a page, host names in Unicode, escaping and finding URLs in text.
// The input is up to three lines: a link, a page address and a base href.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/http/idn_encoding.h"
#include "foundation/url_tools.h"
#include "fuzz_support.h"
#include "platform/ascii_case.h"
#include "platform/inet_url.h"

namespace {

bool IsWebScheme(std::string_view scheme) {
    for (const std::string_view s : {"http", "https", "file", "ftp"})
        if (AsciiSameText(scheme, s)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = bvfuzz::AsText(data, size);
    const std::string_view link = bvfuzz::NextPart(rest, '\n');
    const std::string_view pageUrl = bvfuzz::NextPart(rest, '\n');
    const std::string_view baseHref = rest;

    for (std::string_view url : {link, pageUrl}) {
        const RCrackUrl cracked = CrackUrl(url);
        GetRegisteredDomain(cracked.sHost);
        const std::string normal = NormalizeUrl(url);
        CrackUrl(normal);
        // One form per address: a second pass changes nothing, so equal
        // addresses are found equal.
        BV_FUZZ_CHECK(NormalizeUrl(normal) == normal);
        IsHttpUrl(url);
        IsLocalFileUrl(url);
        IsPosixPath(url);
        IdnEncodeUrl(url);
        IdnEncodeHost(cracked.sHost);
        InetEscapeUrl(url);
        GetUrlAnchor(url);
        RemoveUrlAnchor(RemoveUrlQuery(url));
        const std::string decoded = UrlDecode(url);
        // Encoding keeps every byte: decoding gives the text back.
        BV_FUZZ_CHECK(UrlDecode(UrlEncode(decoded)) == decoded);
    }
    MakeAbsoluteUrl(baseHref, pageUrl, link);
    ResolveLinkUrl(baseHref, pageUrl, link);
    const RCrackUrl page = CrackUrl(pageUrl);
    BuildAbsoluteUrl(link, page.sScheme, page.sHostPort, page.sPath);
    // A link with a scheme of its own other than http, https, file and ftp
    // is absolute: it keeps its scheme and is never joined to the page.
    if (const std::string_view scheme = LinkScheme(link); !scheme.empty() && !IsWebScheme(scheme)) {
        const std::string pageRoot = page.sScheme + "://" + page.sHostPort;
        for (const std::string& r : {MakeAbsoluteUrl(baseHref, pageUrl, link), ResolveLinkUrl(baseHref, pageUrl, link),
                                     BuildAbsoluteUrl(link, page.sScheme, page.sHostPort, page.sPath)}) {
            BV_FUZZ_CHECK(r.compare(0, scheme.size() + 1, link, 0, scheme.size() + 1) == 0);
            BV_FUZZ_CHECK(page.sHostPort.empty() || !r.starts_with(pageRoot) || link.starts_with(pageRoot));
        }
    }
    FindFirstUrl(bvfuzz::AsText(data, size));
    FindAllUrls(bvfuzz::AsText(data, size));
    return 0;
}
