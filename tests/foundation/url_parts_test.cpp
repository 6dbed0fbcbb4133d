/*
 * Checks how a URL is split into its parts, how a host is shortened to its registered domain, and
 * how a text is classed by its beginning. CrackUrl does the splitting, and its domain field
 * follows the label rule that GetRegisteredDomain is tested for separately. The classing tests
 * look at the form of the text alone; the samples need not exist on disk.
 */
#include "foundation/url_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CrackCase {
    const char* url;
    bool valid;
    const char* scheme;
    // Host and port without the user part, colon included, even where no port follows it as in
    // "h:".
    const char* hostPort;
    const char* path;
    const char* host;
    const char* port;
    const char* domain;
    const char* user;
    const char* password;
};

TEST(CrackUrl, SplitsEveryPart) {
    const std::vector<CrackCase> cases = {
        {"s://user:pw@h:8080/a/b?x=1#f", false, "s", "h:8080", "a/b?x=1#f", "h", "8080", "h", "user", "pw"},
        {"http://user:pw@h:8080/a/b?x=1#f", true, "http", "h:8080", "a/b?x=1#f", "h", "8080", "h", "user", "pw"},
        {"s://h?x=1", false, "s", "h", "?x=1", "h", "", "h", "", ""},
        {"http://h/", true, "http", "h", "", "h", "", "h", "", ""},
        {"http://h//a/b", true, "http", "h", "a/b", "h", "", "h", "", ""},
        {"s:///a/b", false, "s", "a", "b", "a", "", "a", "", ""},
        {"file:///C:/dir/a.htm", true, "file", "C:", "dir/a.htm", "C", "", "C", "", ""},
        {"file:///data/site/a.htm", true, "file", "data", "site/a.htm", "data", "", "data", "", ""},
        {"file://", true, "file", "", "", "", "", "", "", ""},
        {"ftp://", false, "ftp", "", "", "", "", "", "", ""},
        {"ab/cd", false, "", "cd", "", "cd", "", "cd", "", ""},
        {"", false, "", "", "", "", "", "", "", ""},
        {"x", false, "", "", "", "", "", "", "", ""},
        // Only the first "@" ends the user part.
        {"http://u:p@ss@h/x", true, "http", "ss@h", "x", "ss@h", "", "ss@h", "u", "p"},
        {"https://user@h/x", true, "https", "h", "x", "h", "", "h", "user", ""},
        // The port is taken from the last ":", digits only.
        {"http://h:80x/", true, "http", "h:80x", "", "h", "80", "h", "", ""},
        {"http://h:/", true, "http", "h:", "", "h", "", "h", "", ""},
        {"http://[::1]:8080/x", true, "http", "[::1]:8080", "x", "[::1]", "8080", "[::1]", "", ""},
        {"HTTPS://www.Example.co.uk:443/p", true, "HTTPS", "www.Example.co.uk:443", "p", "www.Example.co.uk", "443",
         "Example.co.uk", "", ""},
        {"FtpS://files.example.org", true, "FtpS", "files.example.org", "", "files.example.org", "", "example.org", "",
         ""},
        {"gopher://h/x", false, "gopher", "h", "x", "h", "", "h", "", ""},
    };
    for (const CrackCase& c : cases) {
        SCOPED_TRACE(c.url);
        const RCrackUrl r = CrackUrl(c.url);
        EXPECT_EQ(r.bValid, c.valid);
        EXPECT_EQ(r.sScheme, c.scheme);
        EXPECT_EQ(r.sHostPort, c.hostPort);
        EXPECT_EQ(r.sPath, c.path);
        EXPECT_EQ(r.sHost, c.host);
        EXPECT_EQ(r.sPort, c.port);
        EXPECT_EQ(r.sDomain, c.domain);
        EXPECT_EQ(r.sUser, c.user);
        EXPECT_EQ(r.sPassword, c.password);
    }
}

TEST(GetRegisteredDomain, KeepsTwoOrThreeLabels) {
    // Two labels are kept, or three if the last but one is a general label such as "co", "com",
    // "edu", "gov" or "gv", whatever its case. The result can be longer than the host: "co.y" has
    // no label before "co" and becomes ".co.y". A final dot counts as an empty last label, so
    // "a.b.c." gives "c.".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.b.c", "b.c"},           {"a.b.co.x", "b.co.x"},
        {"a.b.GOV.x", "b.GOV.x"},   {"x.y.edu.z", "y.edu.z"},
        {"a.b.gv.at", "b.gv.at"},   {"www.a.com.au", "a.com.au"},
        {"co.y", ".co.y"},          {"b.c", "b.c"},
        {"localhost", "localhost"}, {"", ""},
        {"a.b.c.", "c."},           {"www.example.org", "example.org"},
    };
    for (const auto& [host, domain] : cases) EXPECT_EQ(GetRegisteredDomain(host), domain) << host;
}

TEST(UrlShapeTests, AnswerByScheme) {
    struct Case {
        const char* text;
        // One flag for each function called in the loop, in the same order.
        bool http, ftp, file, drive, unc, local, posix;
    };
    // In these rows, local is true just where file, drive or unc is true; a POSIX path does not
    // count as local. A drive path needs the backslash, so "C:/dir/a.htm" matches nothing, and a
    // leading "//" is not a POSIX path.
    const std::vector<Case> cases = {
        {"HTTPS://x.y", true, false, false, false, false, false, false},
        {"http://x.y", true, false, false, false, false, false, false},
        {"http:/x.y", false, false, false, false, false, false, false},
        {"Ftps://h/x", false, true, false, false, false, false, false},
        {"ftp://h", false, true, false, false, false, false, false},
        {"FILE://x", false, false, true, false, false, true, false},
        {"file:/x", false, false, false, false, false, false, false},
        {"C:\\dir\\a.htm", false, false, false, true, false, true, false},
        {"C:/dir/a.htm", false, false, false, false, false, false, false},
        {"\\\\srv\\share", false, false, false, false, true, true, false},
        {"/data/a.htm", false, false, false, false, false, false, true},
        {"/", false, false, false, false, false, false, true},
        {"//h/x", false, false, false, false, false, false, false},
        {"", false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsHttpUrl(c.text), c.http);
        EXPECT_EQ(IsFtpUrl(c.text), c.ftp);
        EXPECT_EQ(IsFileUrl(c.text), c.file);
        EXPECT_EQ(IsDrivePath(c.text), c.drive);
        EXPECT_EQ(IsUncPath(c.text), c.unc);
        EXPECT_EQ(IsLocalFileUrl(c.text), c.local);
        EXPECT_EQ(IsPosixPath(c.text), c.posix);
    }
}

}  // namespace
