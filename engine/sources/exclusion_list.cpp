/*
 * Keeps the excluded lines in their order and, beside them, two maps that count their lower-case
 * and decoded forms, so a lookup hashes the text instead of scanning the lines. Adding, deleting
 * and replacing lines go through Tally, which keeps the maps in step with the vector. IsExcluded
 * asks both maps, while AddToExclusionList appends a new URL and saves at once. Saving first
 * prunes the list in memory, then writes it.
 */
#include "engine/sources/exclusion_list.h"

#include "engine/engine_state.h"
#include "foundation/developer_log.h"
#include "foundation/file_io.h"
#include "foundation/html_entities.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"

namespace {

constexpr int kMaxExclusionLines = 1000;

}  // namespace

namespace {

// Counts instead of flags let duplicates work: two equal lines give 2, and deleting one leaves 1,
// so the text is still found. An entry goes at zero because the searches test only for its
// presence.
void CountKey(std::unordered_map<std::string, int>& keys, const std::string& key, int delta) {
    const auto it = keys.find(key);
    if (it == keys.end()) {
        if (delta > 0) keys.emplace(key, delta);
        return;
    }
    it->second += delta;
    if (it->second <= 0) keys.erase(it);
}

}  // namespace

void TExclusionList::Tally(const std::string& line, int delta) {
    const std::string key = LowerCaseUtf8(line);
    CountKey(lowered_, key, delta);
    // The file holds lines in lower case: names are read in it, and what
    // they give is lowered again ("&#65;" is "A").
    if (key.find('&') == std::string::npos) return;
    // A line with "a&amp;b" is counted here as "a&b"; one that decoding leaves alone gets no
    // second entry.
    const std::string decoded = LowerCaseUtf8(DecodeAttributeValue(key));
    if (decoded != key) CountKey(decoded_, decoded, delta);
}

void TExclusionList::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    lowered_.clear();
    decoded_.clear();
    for (const std::string& line : lines_) Tally(line, 1);
}

void TExclusionList::Add(std::string line) {
    // Counted before the move, which may leave the line empty.
    Tally(line, 1);
    lines_.push_back(std::move(line));
}

void TExclusionList::Delete(int index) {
    if (index < 0 || index >= static_cast<int>(lines_.size())) return;
    // The counts are lowered while the line still exists, since its keys are derived from its
    // text.
    Tally(lines_[static_cast<std::size_t>(index)], -1);
    lines_.erase(lines_.begin() + index);
}

void TExclusionList::Clear() {
    lines_.clear();
    lowered_.clear();
    decoded_.clear();
}

bool TExclusionList::Contains(std::string_view text) const {
    return lowered_.find(LowerCaseUtf8(text)) != lowered_.end();
}

bool TExclusionList::ContainsDecoded(std::string_view text) const {
    return !decoded_.empty() && decoded_.find(LowerCaseUtf8(text)) != decoded_.end();
}

std::string TExclusionList::Text() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += CRLF;
    }
    return text;
}

bool IsExcluded(std::string_view url) {
    const TExclusionList& list = Engine().ExclusionList;
    // Readers once kept references in addresses ("&amp;", "&#39;"), and the
    // lines added then keep that form; a row now holds the decoded address.
    return list.Contains(url) || list.ContainsDecoded(url);
}

void AddToExclusionList(std::string_view url) {
    std::string lowered = LowerCaseUtf8(url);
    TExclusionList& list = Engine().ExclusionList;
    if (list.Contains(lowered)) return;
    list.Add(std::move(lowered));
    SaveExclusionList();
}

bool SaveExclusionList() {
    // Without a data folder the file would land at the root.
    if (Engine().DataDir.empty()) {
        DebugLog("SaveExclusionList: no data folder, nothing written");
        return false;
    }
    TExclusionList& list = Engine().ExclusionList;
    // Runs from the end, so a deletion shifts only lines already looked at.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (TrimText(list.Lines()[static_cast<std::size_t>(i)]).empty()) list.Delete(i);
    if (list.Count() > kMaxExclusionLines) {
        // Add appends, so the newest lines are at the end: of 1003 lines the first 3 go. SetLines
        // then rebuilds both maps.
        std::vector<std::string> kept(list.Lines().end() - kMaxExclusionLines, list.Lines().end());
        list.SetLines(std::move(kept));
    }
    return SaveTextFile(Engine().DataDir + "/exclusions.dat", LowerCaseUtf8(list.Text()), false);
}
