// What a server sends back before and around the body: the header lines with
// their cookies and redirects, a Set-Cookie run merged into the jar, and a
// page's meta refresh. The input is NUL-separated: response header lines,
// the jar before the response, then a page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/cookie_jar.h"
#include "engine/http/meta_refresh.h"
#include "engine/http/response_headers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = bvfuzz::AsText(data, size);
    const std::string_view response = bvfuzz::NextPart(rest, '\0');
    const std::string_view jar = bvfuzz::NextPart(rest, '\0');
    const std::string_view page = rest;
    constexpr std::string_view kUrl = "https://www.example.test/dir/page.html";

    for (bool ownCookies : {false, true}) {
        const TParsedResponseHeaders parsed = ParseResponseHeaders(
            response, "GET /dir/page.html HTTP/1.1\r\nHost: www.example.test", "302", kUrl, jar, ownCookies);
        BV_FUZZ_CHECK(parsed.redirected || parsed.relocation.empty());
        BuildCookieHeader(parsed.cookies);
    }
    GetHeaderValue(response, "Location");
    ResolveLocation(kUrl, GetHeaderValue(response, "Location"));

    // Merging a run at once gives what merging its values one by one gives.
    std::vector<std::string> values;
    std::string_view lines = response;
    while (!lines.empty() && values.size() < 64) {
        const std::size_t eol = lines.find('\n');
        std::string_view line = lines.substr(0, eol);
        lines = eol == std::string_view::npos ? std::string_view() : lines.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        values.emplace_back(line);
    }
    std::string atOnce(jar);
    MergeSetCookies(atOnce, values);
    std::string oneByOne(jar);
    for (const std::string& v : values) MergeSetCookie(oneByOne, v);
    BV_FUZZ_CHECK(atOnce == oneByOne);

    std::int32_t delay = 0;
    const std::string refresh = GetMetaRefreshUrl(page, kUrl, delay);
    // The quick scan never passes over a page the full search finds a target in.
    BV_FUZZ_CHECK(MayHoldMetaRefresh(page) || refresh.empty());
    return 0;
}
