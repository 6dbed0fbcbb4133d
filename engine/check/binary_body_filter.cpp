/*
 * Decides whether a response body counts as binary, first by the requested URL's file extension,
 * then by the Content-Type header.
 */
#include "engine/check/binary_body_filter.h"

#include <string>

#include "engine/http/response_headers.h"
#include "foundation/file_paths.h"
#include "foundation/string_case.h"
#include "foundation/url_paths.h"

namespace {

// Files that are never read whole, whatever their Content-Type says.
constexpr std::string_view kBinaryFileExts =
    ".ZIP.GZ.7ZIP.7Z.RAR.EXE.MSI.ACE.ARC.PAK.ZOO.DOC.DOCX.SXW.XLS.XLSX.SXC.PDF.MP3.MID.MPG.MPEG."
    "WAV.WMA.WMV.SWF.CHM.HLP.RTF.AVI.WEBM.MP4.PPT.PPTX.DMG.QPKG.APK.SPK.TXZ.";

}  // namespace

bool IsBinaryBody(std::string_view requestUrl, std::string_view headers) {
    // The extension outranks the header: a ".pdf" URL is binary even when served as text/html.
    if (IsExtInList(ExtractFileExt(ExtractUrlFileName(requestUrl)), kBinaryFileExts)) return true;
    const std::string contentType = AsciiLowerCase(GetHeaderValue(headers, "Content-Type"));
    // Only "text/" must open the value; the other marks may stand anywhere, so "application/json;
    // charset=utf-8" is text.
    const bool text = contentType.starts_with("text/") || contentType.find("/html") != std::string::npos ||
                      contentType.find("/xhtml") != std::string::npos ||
                      contentType.find("charset=") != std::string::npos;
    return !text;
}
