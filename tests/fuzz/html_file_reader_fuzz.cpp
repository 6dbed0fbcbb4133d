// The "HTML file" source on a hostile file: a browser's bookmark export is
// read with its folders, any other page for its links.
#include <cstddef>
#include <cstdint>

#include "engine/sources/file_readers.h"
#include "engine/sources/source_names.h"
#include "reader_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bvfuzz::WriteInputFile("page.html", bvfuzz::AsText(data, size));
    bvfuzz::TReaderWorld world(kSourceHtmlFile, path);
    ReadHtmlBookmarks();
    world.CheckBookmarks();
    return 0;
}
