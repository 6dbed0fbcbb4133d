#pragma once
// Path helpers: delimiters, the portable "$:" prefix, file-name parts, the
// program's folder, file masks and extension lists. Pure text work: no lock,
// no file access (except ProgramDir's first call).

#include <string>
#include <string_view>

// Paths are stored as they are on this system: the input unchanged.
std::string MakePortablePath(std::string_view path);
// A leading "$:" or "::" (path of 3 or more bytes) becomes the root "/";
// "$:/a" gives "/a", "$:a" gives "/a". Anything else is returned unchanged.
std::string ExpandPortablePath(std::string_view path);

// The path delimiter of the file system is "/".
std::string IncludeTrailingDelimiter(std::string_view s);   // "" gives "/"
std::string ExcludeTrailingDelimiters(std::string_view s);  // all trailing "/" removed
std::string IncludeTrailingSlash(std::string_view s);       // "" gives "/"
std::string ExcludeTrailingSlashes(std::string_view s);
std::string RemoveLeadingSlashes(std::string_view s);

// The name part after the last "/", cut at its last ".".
std::string FileNameWithoutExt(std::string_view path);
// The extension of the name part after the last "/", with its dot; "" when
// the name has no ".".
std::string ExtractFileExt(std::string_view path);
// The path with the extension of its name part (from its last ".") replaced
// by ext; a name without extension gets ext added.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// The folder of the running program with a trailing "/"; computed once.
const std::string& ProgramDir();

// True when the extension (with its leading ".") is an entry of the list;
// entries separated by ",", ";", ":" or ".", blanks ignored, ASCII case ignored.
// '.htm' is in 'htm, html'; '.ht' is not; 'htm' (no dot) never is.
bool IsExtInList(std::string_view ext, std::string_view list);

// Simple file-mask match, case-insensitive: at most two "*", "?" is an
// ordinary character; "", "*" and "*.*" match every non-empty name.
bool MatchesWildcard(std::string_view name, std::string_view mask);
