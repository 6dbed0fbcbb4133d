#pragma once
// The main program's side of the browser recheck: RunEdgeHelper runs the
// helper program on one URL and returns what the browser engine saw. Until
// the runner of the helper program is part of the program, the call answers
// through a replaceable runner: none installed means "nothing came" (status 0
// and empty texts). Tests install a fake that answers per URL.

#include <cstdint>
#include <functional>
#include <string>

// (url, out status code, out final URL, out header text, out page text).
using TEdgeHelperRunner = std::function<void(const std::string& url, std::int32_t& statusCode,
                                             std::string& finalUrl, std::string& headers,
                                             std::string& page)>;

// Runs one recheck job. Sets the status to 0 and the texts to empty first;
// safe on any thread (up to 6 check workers at once). The runner watches
// IsCheckAborted itself.
void RunEdgeHelper(const std::string& url, std::int32_t& statusCode, std::string& finalUrl,
                   std::string& headers, std::string& page);

// Installs the runner that RunEdgeHelper calls (an empty function removes it)
// and returns the one it replaces. Not while a check runs.
TEdgeHelperRunner SetEdgeHelperRunner(TEdgeHelperRunner runner);

// Ends every helper program still running from this program's folder (a copy
// elsewhere keeps running). Until the runner starts real helpers there are
// none.
void KillStaleHelpers();
