// http_get_tool: one HTTP client GET of the URL on the command line, for trying
// any server by hand. Prints the log lines as they come, then the status code,
// error code, response header text, final URL and body size.
//
//   http_get_tool <url> [timeout-seconds] [--body]
//
// The URL's host is IDN-encoded first, as the program's own callers do.
// --body also prints the (decoded) body.

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/http/idn_encoding.h"
#include "engine/http/my_win_inet.h"
#include "foundation/string_case.h"

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::cerr << "usage: http_get_tool <url> [timeout-seconds] [--body]\n";
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    BuildLowerCaseTable();

    std::string url = argv[1];
    int timeout = 60;
    bool printBody = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--body") printBody = true;
        else timeout = std::atoi(arg.c_str());
    }

    TMyWinInet client;
    client.Url = IdnEncodeUrl(url);
    client.Timeout = timeout;
    client.AcceptLanguage = "en";
    client.OnLog = [](TMyWinInet&, std::uint8_t level, const std::string& text) {
        std::cout << "[" << static_cast<int>(level) << "] " << text << "\n" << std::flush;
    };
    const bool ok = client.Get();

    std::cout << "\nresult: " << (ok ? "True" : "False") << "\n";
    std::cout << "status code: " << client.StatusCode << "\n";
    std::cout << "error code: " << static_cast<int>(client.ErrorCode) << "\n";
    std::cout << "response headers:\n" << client.ResponseHeaders << "\n";
    std::cout << "final url: " << client.Url << "\n";
    std::cout << "body size: " << client.Content.size() << "\n";
    if (printBody) std::cout << "body:\n" << client.Content << "\n";
    curl_global_cleanup();
    return ok ? 0 : 1;
}
