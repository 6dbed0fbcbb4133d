#include "engine/sources/last_status.h"

#include <functional>
#include <utility>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/check_file.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/file_delete.h"
#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "platform/text_lines.h"

namespace {

void ShowCannotSave() {
    Engine().Ui.ShowInfoMessage(
        TranslateText("Last check status could not be saved, probably you don't have write permission."));
}

// Cuts the text up to the first TAB or line break, and that character, off
// the front of s; the whole of s when there is none.
std::string_view CutFieldView(std::string_view& s) {
    std::size_t end = 0;
    while (end < s.size() && s[end] != '\t' && s[end] != '\r' && s[end] != '\n') ++end;
    const std::string_view field = s.substr(0, end);
    s = end < s.size() ? s.substr(end + 1) : std::string_view();
    return field;
}

std::string DataSubfolder() { return Engine().DataDir + "/data"; }

// Earlier versions stored a Chromium URL with a backslash before each quote
// and backslash, as the decoded file text holds it.
bool HoldsOldChromiumForm(std::string_view url) {
    return IsChromiumSourceName(Engine().CurrentSource) && url.find_first_of("\"\\") != std::string_view::npos;
}

}  // namespace

void TLastStatusList::Clear() {
    text_.clear();
    lines_.clear();
    taken_.clear();
    slots_.clear();
    sameUrl_.clear();
    indexed_ = false;
}

void TLastStatusList::AssignText(std::string text) {
    Clear();
    text_ = std::move(text);
    // The lines as a text file's are read (SplitTextLines).
    ForEachLine(text_, TLineEnds::Any, TEmptyLines::Keep, [this](std::string_view line) {
        lines_.push_back({static_cast<std::size_t>(line.data() - text_.data()), line.size()});
    });
    taken_.assign(lines_.size(), false);
}

void TLastStatusList::Assign(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    AssignText(std::move(text));
}

std::string_view TLastStatusList::LineText(std::uint32_t line) const {
    const TLine& l = lines_[line];
    return std::string_view(text_).substr(l.offset, l.length);
}

std::string_view TLastStatusList::UrlOfLine(std::uint32_t line) const {
    const std::string_view text = LineText(line);
    return text.substr(0, text.find('\t'));
}

std::size_t TLastStatusList::SlotOf(std::string_view url, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].urlLine != kNoLine) {
        if (slots_[i].hash == hash && UrlOfLine(slots_[i].urlLine) == url) return i;
        i = (i + 1) & mask;
    }
    return i;
}

void TLastStatusList::BuildIndex() {
    indexed_ = true;
    sameUrl_.assign(lines_.size(), kNoLine);
    std::size_t size = 16;
    while (size < 2 * lines_.size()) size *= 2;
    slots_.assign(size, TSlot{});
    // From the last line to the first, so that each URL's first untaken
    // line heads its chain.
    for (std::size_t i = lines_.size(); i-- > 0;) {
        if (taken_[i]) continue;
        const std::string_view line = LineText(static_cast<std::uint32_t>(i));
        const auto tab = line.find('\t');
        // A line without a TAB matches no bookmark.
        if (tab == std::string_view::npos) continue;
        const std::string_view url = line.substr(0, tab);
        const std::size_t hash = std::hash<std::string_view>{}(url);
        TSlot& slot = slots_[SlotOf(url, hash)];
        const auto at = static_cast<std::uint32_t>(i);
        if (slot.urlLine == kNoLine) {
            slot = {hash, at, at};
            continue;
        }
        sameUrl_[i] = slot.first;
        slot.first = at;
    }
}

bool TLastStatusList::Take(std::string_view url, std::string& statusCode, std::string& statusText) {
    if (lines_.empty()) return false;
    if (!indexed_) BuildIndex();
    TSlot& slot = slots_[SlotOf(url, std::hash<std::string_view>{}(url))];
    if (slot.urlLine == kNoLine || slot.first == kNoLine) return false;
    const std::uint32_t i = slot.first;
    slot.first = sameUrl_[i];
    taken_[i] = true;
    // The second and third field, as CutField cuts them.
    std::string_view rest = LineText(i);
    CutFieldView(rest);
    statusCode = CutFieldView(rest);
    statusText = CutFieldView(rest);
    return true;
}

std::vector<std::string> TLastStatusList::Lines() const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (!taken_[i]) lines.emplace_back(LineText(static_cast<std::uint32_t>(i)));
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
    std::string text;
    LoadTextFile(name, text);
    list.AssignText(std::move(text));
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
    // One buffer of the exact size: a growing one would be copied, and its
    // every new block would be fresh memory.
    std::size_t size = 0;
    for (int i = 0; i < bookmarks->Count(); ++i) {
        const TBookmark* b = bookmarks->Item(i);
        size += b->Url().size() + b->StatusCode.size() + b->StatusText.size() + 4;
    }
    std::string text;
    text.reserve(size);
    for (int i = 0; i < bookmarks->Count(); ++i) {
        const TBookmark* b = bookmarks->Item(i);
        text += b->Url();
        text += '\t';
        text += b->StatusCode;
        text += '\t';
        text += b->StatusText;
        text += "\r\n";
    }
    const bool saved = SaveTextFile(name, text, false);
    Engine().LastStatusList.AssignText(std::move(text));
    if (!saved) ShowCannotSave();
}
