#pragma once
// File URLs, local paths and the file-name part of URLs.

#include <string>
#include <string_view>

// A local path or file URL in the form file://path with "/" separators:
// "/p", "file:///p" and "file://localhost/p" give "file:///p";
// "C:\dir\a.htm" gives "file://C:/dir/a.htm". Other texts come back unchanged.
std::string MakeFileUrl(std::string_view s);

// The local path of a file URL: "file:///p" and "file://localhost/p" give
// "/p", fully percent-decoded, without anchor and query. Drive forms give the
// drive path; "file://host/..." and every other text come back unchanged.
std::string UrlToFilePath(std::string_view s);

// Whether the URL names a file rather than a folder (a local file URL asks the
// file system).
bool UrlHasFileName(std::string_view url);

// The path ends with the extension, or holds it followed directly by "?".
bool UrlEndsWithExt(std::string_view path, std::string_view ext);

// s up to and including its last "/"; empty without "/".
std::string ExtractUrlDir(std::string_view s);
// The file name of a URL (without anchor and query); empty without a ".".
std::string ExtractUrlFileName(std::string_view s);
