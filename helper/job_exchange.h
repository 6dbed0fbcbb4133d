#pragma once
// The helper program's side of the job exchange with the main program: the
// job it reads at start, the result and the marker it writes at the end, and
// the CRC-tagged Base64 of the header and page texts. The main program reads
// the result back with DecodeCheckedValue.

#include <cstdint>
#include <string>
#include <string_view>

// What the helper needs of a job file.
struct TEdgeJob {
    // The browser's user-data folder for this job.
    std::string cacheDir;
    // The URL to load.
    std::string url;
};

// What the helper hands back.
struct TEdgeResult {
    std::int32_t statusCode = 0;
    std::string urlAfterCheck;
    std::string headers;
    std::string html;
};

// Loads the job file and takes "cachedir" and "url" (trimmed); False (job
// untouched) when the file does not exist or cannot be read.
bool ReadEdgeJob(const std::string& jobFile, TEdgeJob& job);

// Writes a fresh store with "Statuscode", "UrlAfterCheck", "Header" and "Mem"
// (the last two as checked values) over the job file, then the marker
// holding "1". The marker comes last and only after a saved result: once it
// exists, the result is complete. False when either could not be written.
bool WriteEdgeResult(const std::string& jobFile, const TEdgeResult& result);

// Standard Base64 without line breaks.
std::string Base64EncodeStr(std::string_view bytes);
// Base64 of Crc32Text(text) + ":" + the text's bytes.
std::string EncodeCrcBase64(std::string_view text);
// The checked value of a text: EncodeCrcBase64.
std::string EncodeCheckedValue(std::string_view text);
