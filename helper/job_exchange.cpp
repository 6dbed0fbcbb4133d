/*
 * Reads a job from its ini file and later saves the result over that same file, with headers and
 * HTML as checksummed Base64.
 */
#include "helper/job_exchange.h"

#include "diagnostics/report_codecs.h"
#include "foundation/crc32.h"
#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "foundation/simple_ini.h"

bool ReadEdgeJob(const std::string& jobFile, TEdgeJob& job) {
    if (!MyFileExists(jobFile)) return false;
    TMySimpleIni ini;
    if (!ini.LoadFromFile(jobFile)) return false;
    // A file without these keys still counts as a job, with both values empty.
    job.cacheDir = ini.ReadString("cachedir", "");
    job.url = ini.ReadString("url", "");
    return true;
}

bool WriteEdgeResult(const std::string& jobFile, const TEdgeResult& result) {
    // A fresh store: the request's keys do not survive in the result.
    TMySimpleIni ini;
    ini.WriteInteger("Statuscode", result.statusCode);
    ini.WriteString("UrlAfterCheck", result.urlAfterCheck);
    ini.WriteString("Header", EncodeCheckedValue(result.headers));
    ini.WriteString("Mem", EncodeCheckedValue(result.html));
    if (!ini.SaveToFile(jobFile)) return false;
    // Written last and only after a successful save, so a reader that waits for the marker finds
    // the result complete.
    return SaveTextFile(JobMarkerFileName(jobFile), "1", false);
}

std::string Base64EncodeStr(std::string_view bytes) { return Base64Encode(bytes); }

std::string EncodeCrcBase64(std::string_view text) {
    // Even an empty text yields a checksum and a colon, never an empty value.
    std::string joined = Crc32Text(text);
    joined += ':';
    joined.append(text);
    return Base64EncodeStr(joined);
}

std::string EncodeCheckedValue(std::string_view text) { return EncodeCrcBase64(text); }
