#pragma once
// Splitting a URL into its parts and the tests on scheme and path shape.
// Texts are UTF-8; upper and lower case mean ASCII case only. Pure functions:
// no state, no exceptions, safe on any thread.

#include <string>
#include <string_view>

struct RCrackUrl {
    bool bValid = false;    // a scheme this system handles and, unless FILE, an authority
    std::string sScheme;    // before "://", case kept
    std::string sHostPort;  // the authority without the user part
    std::string sPath;      // after the authority, leading "/" removed; query and fragment kept
    std::string sHost;      // sHostPort cut before its last ":"
    std::string sPort;      // the digits after the last ":" of sHostPort
    std::string sDomain;    // registered domain of sHost
    std::string sUser;      // user part before its first ":"
    std::string sPassword;  // user part after its first ":"
};

RCrackUrl CrackUrl(std::string_view url);

// The last two labels of the host, or the last three when the second-to-last
// is one of com, co, gv, gov, edu ("a.b.co.x" gives "b.co.x").
std::string GetRegisteredDomain(std::string_view host);

bool IsHttpUrl(std::string_view url);       // scheme HTTP or HTTPS (any case)
bool IsFtpUrl(std::string_view url);        // scheme FTP or FTPS
bool IsFileUrl(std::string_view url);       // begins with "file://" (any case)
bool IsDrivePath(std::string_view path);    // "X:\..."
bool IsUncPath(std::string_view path);      // "\\..."
bool IsLocalFileUrl(std::string_view url);  // any of the three above
// An absolute POSIX path ("/...", not "//"): what a local file path is here.
bool IsPosixPath(std::string_view path);

// The scheme a link begins with, as a browser reads one: a letter, then
// letters, digits, "+", "-" or ".", directly followed by ":" (the ":" not
// included); empty when the link begins with none. A single letter before
// ":" is a drive ("C:\x"), never a scheme.
std::string_view LinkScheme(std::string_view link);
// A URL whose scheme is not followed by "//" ("mailto:a@b", "about:blank",
// "data:,x", "magnet:?xt=..."): it names no host and no folder, so nothing
// is joined to it and it is never rebuilt from host and path.
bool IsOpaqueUrl(std::string_view url);
