/*
 * Fills the shared Engine().CheckFile from a file and turns the URLs in its text into bookmarks.
 * OpenCheckFile stores the dialog's answer as the file name and LoadCheckFile reads it, so a
 * reader goes on only after a successful load.
 */
#include "engine/sources/file_readers.h"

#include <string>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/program_settings.h"
#include "foundation/file_queries.h"
#include "foundation/url_find.h"
#include "platform/text_lines.h"

bool LoadCheckFile() {
    TCheckFile& file = Engine().CheckFile;
    // No source name: the text stays as read, without escape decoding.
    if (!file.FileName.empty() && MyFileExists(file.FileName) && file.LoadFromFile("")) return true;
    Engine().Ui.ShowInfoMessage(TranslateText("Error open file"));
    return false;
}

bool OpenCheckFile(std::string_view filter) {
    Engine().CheckFile.FileName = Engine().Ui.OpenFileDialog("", filter);
    return LoadCheckFile();
}

void ReadTextBookmarks() {
    if (!OpenCheckFile("Text (*.txt)|*.txt")) return;
    TEngineUi& ui = Engine().Ui;
    ui.UpdateSourceCaption();
    TBusyCursorScope cursor(ui);
    // The URLs come back as one text, a line each; folder and title stay empty in the rows.
    const std::string urls = FindAllUrls(Engine().CheckFile.Text);
    ForEachLine(urls, TLineEnds::Any, TEmptyLines::Drop,
                [](std::string_view url) { AddBookmark("", url, "", "", "", ""); });
}
