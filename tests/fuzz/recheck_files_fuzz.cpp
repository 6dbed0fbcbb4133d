// The files of the browser recheck: the job file the helper reads, and the
// result file the main program reads back (status, final address and the
// CRC-checked header and page texts). A result written by the helper reads
// back whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/crc32.h"
#include "foundation/simple_ini.h"
#include "foundation/text_encoding.h"
#include "fuzz_support.h"
#include "helper/job_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = bvfuzz::AsText(data, size);
    const std::string jobFile = bvfuzz::WriteInputFile("job.ini", text);

    TEdgeJob job;
    ReadEdgeJob(jobFile, job);

    // As the main program reads a result.
    TMySimpleIni result;
    result.LoadFromFile(jobFile);
    result.ReadInteger("Statuscode", 0);
    result.ReadString("UrlAfterCheck", "");
    DecodeCheckedValue(result.ReadString("Header", ""));
    DecodeCheckedValue(result.ReadString("Mem", ""));
    DecodeCheckedValue(text);

    // A checked value gives its bytes back, read as UTF-8 text.
    BV_FUZZ_CHECK(DecodeCrcBase64(EncodeCrcBase64(text)) == text);
    BV_FUZZ_CHECK(DecodeCheckedValue(EncodeCheckedValue(text)) == AnyTextToUtf8(std::string(text)));

    // What the helper writes, the main program reads.
    TEdgeResult written;
    written.statusCode = static_cast<std::int32_t>(size) - 100;
    written.urlAfterCheck = "https://www.example.test/final";
    written.headers = std::string(text.substr(0, text.size() / 2));
    written.html = std::string(text.substr(text.size() / 2));
    BV_FUZZ_CHECK(WriteEdgeResult(jobFile, written));
    TMySimpleIni back;
    BV_FUZZ_CHECK(back.LoadFromFile(jobFile));
    BV_FUZZ_CHECK(back.ReadInteger("Statuscode", 0) == written.statusCode);
    BV_FUZZ_CHECK(back.ReadString("UrlAfterCheck", "") == written.urlAfterCheck);
    BV_FUZZ_CHECK(DecodeCheckedValue(back.ReadString("Header", "")) == AnyTextToUtf8(written.headers));
    BV_FUZZ_CHECK(DecodeCheckedValue(back.ReadString("Mem", "")) == AnyTextToUtf8(written.html));
    return 0;
}
