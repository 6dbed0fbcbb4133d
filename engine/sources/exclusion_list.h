#pragma once
// The exclusion list: URLs that are never checked, one per line, kept in
// "exclusions.dat" of the data folder (lower case, at most 1000 lines,
// oldest first).

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The lines in memory, searched without regard to case. The list keeps the
// lower-case form of every line counted, so a search costs one lookup.
class TExclusionList {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::vector<std::string>& Lines() const { return lines_; }
    // Replaces all lines (kept as they are).
    void SetLines(std::vector<std::string> lines);
    void Add(std::string line);
    void Delete(int index);
    void Clear();
    // True when a line equals text without regard to case.
    bool Contains(std::string_view text) const;
    // True when a line written with character references ("&amp;", "&#39;"),
    // as readers once gave addresses, equals text once they are decoded.
    bool ContainsDecoded(std::string_view text) const;
    // Every line followed by CR LF.
    std::string Text() const;

private:
    void Tally(const std::string& line, int delta);

    std::vector<std::string> lines_;
    std::unordered_map<std::string, int> lowered_;
    // The decoded lower-case form of every line that decoding changes.
    std::unordered_map<std::string, int> decoded_;
};

// The URL is a whole line of the list (case ignored), also a line that
// writes it with character references.
bool IsExcluded(std::string_view url);
// Appends the lower-cased URL and saves the list, unless it is listed already.
void AddToExclusionList(std::string_view url);
// Drops blank lines, then the oldest lines beyond 1000, and writes the list
// in lower case to "exclusions.dat" (no byte-order mark). The lines in memory
// keep their letter case. False when the file was not written; while there is
// no data folder nothing is done at all.
bool SaveExclusionList();
