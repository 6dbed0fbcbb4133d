#include "engine/sources/check_file.h"

#include "engine/sources/source_names.h"
#include "foundation/file_io.h"

void TCheckFile::Clear() {
    FileName.clear();
    Text.clear();
}

bool TCheckFile::LoadFromFile(std::string_view sourceName) {
    if (!LoadTextFile(FileName, Text)) return false;
    if (IsChromiumSourceName(sourceName)) DecodeJsonEscapes();
    return true;
}

// The Chromium reader brings the decoding; until then the text stays as read.
void TCheckFile::DecodeJsonEscapes() {}
