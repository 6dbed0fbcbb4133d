#include "engine/sources/last_status.h"

#include <utility>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/check_file.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/file_delete.h"
#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "foundation/string_routines.h"

namespace {

void ShowCannotSave() {
    Engine().Ui.ShowInfoMessage(
        TranslateText("Last check status could not be saved, probably you don't have write permission."));
}

std::string DataSubfolder() { return Engine().DataDir + "/data"; }

// Earlier versions stored a Chromium URL with a backslash before each quote
// and backslash, as the decoded file text holds it.
bool HoldsOldChromiumForm(std::string_view url) {
    return IsChromiumSourceName(Engine().CurrentSource) && url.find_first_of("\"\\") != std::string_view::npos;
}

}  // namespace

void TLastStatusList::Clear() {
    index_.clear();
    taken_.clear();
    lines_.clear();
}

void TLastStatusList::Assign(std::vector<std::string> lines) {
    Clear();
    lines_ = std::move(lines);
    taken_.assign(lines_.size(), false);
    index_.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = lines_[i];
        const auto tab = line.find('\t');
        // A line without a TAB matches no bookmark.
        if (tab == std::string_view::npos) continue;
        index_[line.substr(0, tab)].lines.push_back(i);
    }
}

bool TLastStatusList::Take(std::string_view url, std::string& statusCode, std::string& statusText) {
    const auto it = index_.find(url);
    if (it == index_.end()) return false;
    TUses& uses = it->second;
    if (uses.next >= uses.lines.size()) return false;
    const std::size_t i = uses.lines[uses.next++];
    taken_[i] = true;
    std::string rest = lines_[i];
    CutField(rest);
    statusCode = CutField(rest);
    statusText = CutField(rest);
    return true;
}

std::vector<std::string> TLastStatusList::Lines() const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (!taken_[i]) lines.push_back(lines_[i]);
    return lines;
}

std::string LastStatusFileName(std::string_view source) {
    std::string_view file;
    if (source == kSourceChrome)
        file = "Chrome.dat";
    else if (source == kSourceVivaldi)
        file = "Vivaldi.dat";
    else if (source == kSourceFirefox)
        file = "Firefox3.dat";
    else if (source == kSourceEdge)
        file = "Edge.dat";
    else if (source == kSourceBrave)
        file = "Brave.dat";
    // Without a data folder the name would land at the file system's root.
    if (file.empty() || Engine().DataDir.empty()) return {};
    return DataSubfolder() + "/" + std::string(file);
}

void LoadLastStatus(std::string_view source) {
    if (!IsBrowserSource()) return;
    TLastStatusList& list = Engine().LastStatusList;
    list.Clear();
    const std::string name = LastStatusFileName(source);
    if (!MyFileExists(name)) return;
    std::vector<std::string> lines;
    LoadTextFileToStrings(name, lines);
    list.Assign(std::move(lines));
}

void LookupLastStatus(std::string_view url, std::string& statusCode, std::string& statusText) {
    statusCode.clear();
    statusText.clear();
    if (!IsBrowserSource()) return;
    TLastStatusList& list = Engine().LastStatusList;
    if (list.Take(url, statusCode, statusText)) return;
    if (HoldsOldChromiumForm(url)) list.Take(EscapeQuotesAndBackslashes(url), statusCode, statusText);
}

void SaveLastStatus(std::string_view source) {
    const std::string name = LastStatusFileName(source);
    if (name.empty()) return;
    // An empty list (a failed load, say) would wipe the stored results.
    TBookmarkList* bookmarks = BookmarkList();
    if (bookmarks == nullptr || bookmarks->Count() == 0) return;
    if (!ForceDirs(DataSubfolder())) {
        ShowCannotSave();
        return;
    }
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(bookmarks->Count()));
    std::string text;
    for (int i = 0; i < bookmarks->Count(); ++i) {
        const TBookmark* b = bookmarks->Item(i);
        std::string line = b->Url() + "\t" + b->StatusCode + "\t" + b->StatusText;
        text += line;
        text += "\r\n";
        lines.push_back(std::move(line));
    }
    Engine().LastStatusList.Assign(std::move(lines));
    if (!SaveTextFile(name, text, false)) ShowCannotSave();
}
