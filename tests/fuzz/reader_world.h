#pragma once
// The engine as the bookmark readers see it in a fuzz run: start values, no
// grid, a private home, messages swallowed, the file dialog answering the
// file the run wrote, and an empty bookmark list before every input.
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/folder_path.h"
#include "fuzz_support.h"

namespace bvfuzz {

class TReaderWorld {
public:
    // source: the source the reader belongs to; file: the file the dialog
    // answers (also the command line's file of the HTML reader).
    TReaderWorld(std::string_view source, const std::string& file, int fieldIndex = 0) {
        PrivateFolder();
        ResetEngineState();
        TEngineState& s = Engine();
        s.CurrentSource = std::string(source);
        s.Ui.ShowInfoMessageHook = [](std::string_view) {};
        s.Ui.OpenFileDialogHook = [file](std::string_view, std::string_view) { return file; };
        s.Ui.FieldIndexHook = [fieldIndex](std::string_view) { return fieldIndex; };
        FreeBookmarkList();
        CreateBookmarkList();
    }
    ~TReaderWorld() { ResetEngineState(); }
    TReaderWorld(const TReaderWorld&) = delete;
    TReaderWorld& operator=(const TReaderWorld&) = delete;

    int BookmarkCount() const {
        const TBookmarkList* list = BookmarkList();
        return list == nullptr ? 0 : list->Count();
    }

    // Checks what every reader must hold of the bookmarks it added: a
    // folder path of bounded size however deep the folders nest (the
    // outer folders, the segment for those left out, the innermost).
    void CheckBookmarks() const {
        const TBookmarkList* list = BookmarkList();
        for (int i = 0; list != nullptr && i < list->Count(); ++i)
            BV_FUZZ_CHECK(list->Item(i)->Folder.size() <= 2 * kMaxFolderPathBytes + kLeftOutFolders.size() + 2);
    }
};

}  // namespace bvfuzz
