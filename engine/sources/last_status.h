#pragma once
// The last check result of every bookmark of a browser source, kept between
// runs in one small text file per browser ("data/Chrome.dat" ...: per
// bookmark URL, TAB, status code, TAB, status text, CR LF). Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The stored lines that no bookmark has taken yet, indexed by their URL (the
// text before the first TAB, byte for byte), so that a load in the stored
// order costs one look-up per bookmark. The lines stay in the one text they
// came in (a file's, or the one a save wrote): no line is a copy of its own,
// and the index is made only when the first look-up needs it (a save at the
// program's end needs none).
class TLastStatusList {
public:
    TLastStatusList() = default;
    TLastStatusList(const TLastStatusList&) = delete;
    TLastStatusList& operator=(const TLastStatusList&) = delete;
    TLastStatusList(TLastStatusList&&) = default;
    TLastStatusList& operator=(TLastStatusList&&) = default;

    void Clear();
    // Replaces the list with the lines of the text, split at CR LF, LF or CR
    // as a text file's lines are (a line break at the end ends the last line).
    void AssignText(std::string text);
    // Replaces the list with these lines (which hold no line break).
    void Assign(const std::vector<std::string>& lines);
    // The first untaken line of the URL: its second and third field, and the
    // line leaves the list. False (outputs untouched) when there is none.
    bool Take(std::string_view url, std::string& statusCode, std::string& statusText);
    // The untaken lines in their order.
    std::vector<std::string> Lines() const;

private:
    // No line: a free slot, or the end of a chain. The file reader refuses
    // files of 2 GB, so line numbers fit 32 bits.
    static constexpr std::uint32_t kNoLine = UINT32_MAX;

    // One URL of the lines: a line that shows it, and its first untaken line
    // (kNoLine once all are taken).
    struct TSlot {
        std::size_t hash = 0;
        std::uint32_t urlLine = kNoLine;
        std::uint32_t first = kNoLine;
    };

    // Where a line lies in the text.
    struct TLine {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    void BuildIndex();
    std::string_view LineText(std::uint32_t line) const;
    // The URL's slot, or the free slot where the search for it ended.
    std::size_t SlotOf(std::string_view url, std::size_t hash) const;
    // The line's text before its first TAB.
    std::string_view UrlOfLine(std::uint32_t line) const;

    std::string text_;
    std::vector<TLine> lines_;
    std::vector<bool> taken_;
    // The URLs in one flat table (open addressing, linear probing, at most
    // half full): a look-up touches a slot or two and one line, not a chain
    // of heap nodes. The lines of one URL are chained in their order
    // through sameUrl_. Both are empty until the first look-up.
    std::vector<TSlot> slots_;
    std::vector<std::uint32_t> sameUrl_;
    bool indexed_ = false;
};

// The full name of the source's file in the data folder; "" for a source
// without one (and while no data folder is known).
std::string LastStatusFileName(std::string_view source);

// Replaces the list with the source's stored lines (only while the current
// source is a browser source; a missing file gives an empty list).
void LoadLastStatus(std::string_view source);

// The stored result of a URL for a new bookmark (both "" when there is
// none, and always for a source that is not a browser source); the line
// used leaves the list. A Chromium URL with a quote or backslash finds its
// line also in the escaped form (a backslash before each) in which earlier
// versions stored it; the next save writes the plain form.
void LookupLastStatus(std::string_view url, std::string& statusCode, std::string& statusText);

// Writes one line per bookmark of the list to the source's file (the text
// made once, in one buffer, and replaced whole: never half a file), and
// keeps that text as the list. Nothing is written while the list holds no
// bookmark. A folder or file that cannot be written shows a message.
void SaveLastStatus(std::string_view source);
