#pragma once
// What the stand-in helper program of the recheck tests answers. It reads its
// job and writes its result through the helper's own exchange library and
// chooses its behaviour by the job's URL:
//   "fake:page..."     the scripted result below; the page ends with "|" + the URL as read
//   "fake:damaged..."  the same with one changed Base64 byte in "Mem"
//   "fake:nokeys..."   a result file without any of the result keys
//   "fake:late..."     the scripted result after kLateMs
//   "fake:argv..."     status 200; "Header" = the job file's text as it came,
//                      "Mem" = the report described below
//   "fake:tmpdir..."   status 200; "Mem" = its TMPDIR
//   "fake:hang..."     no result; it sleeps for a minute
//   "fake:browser..."  starts a child that sleeps for a minute (as a browser
//                      would run), writes its id into <job>.child, then
//                      sleeps for a minute itself without a result
//   anything else      no result at all, at once
// It first records its start in the file <job>.started, and creates the
// job's cache folder, as the browser would. Started with an argument
// "--sleep" it only sleeps for a minute.

#include <cstdint>
#include <string_view>

namespace fake_edge {

inline constexpr std::int32_t kStatus = 404;
inline constexpr std::string_view kFinalUrl = "http://127.0.0.1/final?a=1&b=\\x";
inline constexpr std::string_view kHeaders = "Content-Type: text/html\r\nX-A: 1\r\n";
inline constexpr std::string_view kPage =
    "<p>Gr\xC3\xBC\xC3\x9F"
    "e \\ back\\\r\nslash\rCR\nLF</p>";
inline constexpr int kLateMs = 1500;
// The "fake:argv" report, one value a line: the number of arguments, each
// argument, the working folder, the "cmd" value of the rebuilt command line,
// the job's URL.

}  // namespace fake_edge
