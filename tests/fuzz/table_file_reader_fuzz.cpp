// The CSV, tab-delimited and text sources on a hostile file. The first byte
// picks the reader (low two bits) and the column the user chose (the rest).
#include <cstddef>
#include <cstdint>

#include "engine/sources/file_readers.h"
#include "engine/sources/source_names.h"
#include "reader_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int reader = data[0] & 3;
    const int fieldIndex = (data[0] >> 2) - 4;  // a few below zero as well
    const std::string path = bvfuzz::WriteInputFile("table.txt", bvfuzz::AsText(data + 1, size - 1));
    const std::string_view source = reader == 0 ? kSourceCsvFile : reader == 1 ? kSourceTabFile : kSourceTextFile;
    bvfuzz::TReaderWorld world(source, path, fieldIndex);
    if (reader == 0) {
        ReadCsvBookmarks();
    } else if (reader == 1) {
        ReadTabBookmarks();
    } else {
        ReadTextBookmarks();
    }
    return 0;
}
