// The Chromium bookmarks reader on a hostile "Bookmarks" file: the text is
// escape-decoded as the file loader does it, then scanned for its bookmarks.
#include <cstddef>
#include <cstdint>

#include "engine/sources/chromium_reader.h"
#include "engine/sources/source_names.h"
#include "reader_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bvfuzz::TReaderWorld world(kSourceChrome, "");
    TCheckFile& file = Engine().CheckFile;
    file.Text.assign(bvfuzz::AsText(data, size));
    file.DecodeJsonEscapes();
    const bool read = ParseChromiumBookmarks();
    // A rejected file adds nothing.
    BV_FUZZ_CHECK(read || world.BookmarkCount() == 0);
    world.CheckBookmarks();
    FindUnescapedQuote(bvfuzz::AsText(data, size));
    return 0;
}
