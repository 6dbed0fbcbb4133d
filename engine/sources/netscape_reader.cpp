#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/file_readers.h"
#include "engine/sources/folder_path.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/file_queries.h"
#include "foundation/html_entities.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"
#include "platform/text_lines.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The line without TABs, without blanks and control characters at both ends.
std::string CleanLine(std::string_view line) {
    std::string s;
    s.reserve(line.size());
    for (char c : TrimView(line))
        if (c != '\t') s += c;
    return std::string(TrimView(s));
}

// "<DT><H3 ...>Name</H3>": from the seventh character on, the text behind the
// first ">" up to the next "<" (or the end).
std::string_view FolderName(std::string_view line) {
    std::string_view s = line.substr(6);
    const std::size_t gt = s.find('>');
    if (gt != npos) s.remove_prefix(gt + 1);
    return s.substr(0, s.find('<'));
}

// "<DT><A HREF="..." ...>Title</A>": the text behind the first ">" after the
// first double quote from the seventh character on, up to the line's last
// "<" (or its end when no "<" follows).
std::string_view BookmarkTitle(std::string_view line) {
    const std::size_t quote = line.find('"', 6);
    if (quote == npos) return {};
    const std::size_t gt = line.find('>', quote + 1);
    if (gt == npos) return {};
    const std::size_t from = gt + 1;
    const std::size_t lt = line.rfind('<');
    const std::size_t to = lt != npos && lt >= from ? lt : line.size();
    return line.substr(from, to - from);
}

}  // namespace

bool IsNetscapeBookmarkFile(std::string_view text) {
    const std::string lower = LowerCaseUtf8(text);
    for (std::string_view mark :
         {"<!doctype netscape-bookmark-file-1>", "<title>bookmarks</title>", "do not edit!", "<dl>", "<dt>"}) {
        if (lower.find(mark) == npos) return false;
    }
    return true;
}

void ParseNetscapeBookmarks() {
    TCheckFile& file = Engine().CheckFile;
    if (file.FileName == "-1" || file.FileName.empty() || !MyFileExists(file.FileName)) {
        Engine().Ui.ShowInfoMessage(TranslateText("Error open file"));
        return;
    }
    if (!file.LoadFromFile(kSourceHtmlFile)) {
        file.FileName = "-1";
        Engine().Ui.ShowInfoMessage(TranslateText("Error open file"));
        return;
    }
    TFolderPathWalk folders;
    ForEachLine(file.Text, TLineEnds::Any, TEmptyLines::Drop, [&folders](std::string_view raw) {
        const std::string line = CleanLine(raw);
        if (line.size() < 6) return;
        const std::string head = AsciiUpperCase(std::string_view(line).substr(0, 6));
        if (head == "<DT><H") {
            folders.Enter(FolderName(line));
        } else if (head == "<DT><A") {
            // The address as the browser that wrote the file holds it
            // ("&#39;" for "'"); titles stay as written.
            AddBookmark(folders.Text(), DecodeAttributeValue(GetFirstTagAttribute(line, "<A", "HREF")),
                        BookmarkTitle(line), "", "", "");
        } else if (head == "</DL><") {
            folders.Leave();
        }
    });
}
