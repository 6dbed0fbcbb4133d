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
#include "platform/inet_url.h"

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
    FindFirstUrl(bvfuzz::AsText(data, size));
    FindAllUrls(bvfuzz::AsText(data, size));
    return 0;
}
