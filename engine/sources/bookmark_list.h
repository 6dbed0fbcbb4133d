#pragma once
// The bookmark list: one TBookmark per bookmark a source delivers or link the
// crawl adds, with the result of its last check, owned by the program-wide
// list in creation order. Main thread only.

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sources/url_hash_counts.h"

class TBookmarkList;

// CRC-32 of the URL with a trailing "/" and in lower case, as a signed value;
// case and a trailing "/" do not change it, "www." does.
std::int32_t UrlHash(std::string_view url);

// A row's result as a check left it: kept while the browser recheck runs.
struct TBookmarkResult {
    std::string StatusCode;
    std::string StatusText;
    std::string UrlAfterCheck;
};

class TBookmark {
public:
    TBookmark() = default;
    TBookmark(const TBookmark&) = delete;
    TBookmark& operator=(const TBookmark&) = delete;

    std::string Name;
    // Folder names joined by TAB, outermost first.
    std::string Folder;
    // Empty (no error), an HTTP status such as "404", or "0" (no response).
    std::string StatusCode;
    // Empty = not checked.
    std::string StatusText;
    std::string DateAdded;
    std::string PlacesId;
    std::string UrlAfterCheck;
    // The URL the last check asked for: a worker's request URL, or the local
    // form of a file; UrlAfterCheck differing from it is a redirection.
    std::string RequestedUrl;
    std::string LinkedFromPage;
    bool ViaBrowser = false;
    // The result the browser recheck is to replace; it stands again when the
    // recheck brings no answer. Set only while a recheck is pending.
    std::unique_ptr<TBookmarkResult> ResultBeforeRecheck;
    std::string CheckUrl;
    std::int32_t Depth = 0;

    // Queued for the running check.
    bool Marked() const { return marked_; }
    // Also keeps the list's lowest possibly marked grid row up to date.
    void SetMarked(bool marked);

    // The hash of Url(); 0 while no URL was set.
    std::int32_t UrlHash() const { return urlHash_; }
    const std::string& Url() const { return url_; }
    // When url differs from Url() (exactly): stores it and its hash.
    void SetUrl(std::string_view url);

    // The grid row that shows this bookmark, -1 when it has none.
    int GridRow() const { return gridRow_; }
    void SetGridRow(int row) { gridRow_ = row; }

private:
    friend class TBookmarkList;
    TBookmarkList* owner_ = nullptr;
    int gridRow_ = -1;
    bool marked_ = false;
    std::int32_t urlHash_ = 0;
    std::string url_;
};

// negative, 0 or positive, like a list sort's compare function.
using TBookmarkCompare = std::function<int(const TBookmark&, const TBookmark&)>;

// An order given by a key per bookmark. Key returns a text in which ASCII
// letters are already lower case, so two keys compare byte by byte (bytes as
// unsigned values, on a common prefix the shorter text first). A list sort
// builds each bookmark's key once, not once per comparison.
struct TBookmarkOrder {
    std::string (*Key)(const TBookmark&);
    bool Descending;
    // Where an order has it: Key's text appended to a text, which a sort
    // reuses for every bookmark.
    void (*AppendKey)(const TBookmark&, std::string&) = nullptr;

    // negative, 0 or positive, as the order ranks a before b or after it.
    int operator()(const TBookmark& a, const TBookmark& b) const;
};

class TBookmarkList {
public:
    TBookmarkList() = default;
    // Frees the bookmarks from the last to the first.
    ~TBookmarkList();
    TBookmarkList(const TBookmarkList&) = delete;
    TBookmarkList& operator=(const TBookmarkList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // nullptr outside 0 .. Count() - 1.
    TBookmark* Item(int index) const;

    // Appends a new empty bookmark and returns it.
    TBookmark* Add();

    // True when some bookmark's UrlHash() equals hash (bookmarks whose URL was
    // never set count with hash 0). Constant time: the list counts the hashes.
    bool ContainsHash(std::int32_t hash) const;

    // In-place sort, not stable.
    void Sort(const TBookmarkCompare& compare);
    // The same by the order's keys, each built once.
    void Sort(const TBookmarkOrder& order);

    // No marked bookmark shows on a grid row below this index (INT_MAX when
    // none was marked since the last reset). A hint where the search for the
    // next marked row can start; only ever lowered, except by the resets.
    int LowestMarkedRow() const { return lowestMarkedRow_; }
    // For the search that found no marked row below row.
    void RaiseLowestMarkedRow(int row);
    // For a grid that is emptied and refilled: rows added later lower it again.
    void ResetLowestMarkedRow() { lowestMarkedRow_ = INT_MAX; }
    // A bookmark on the row (or, for -1, on an unknown row) was marked.
    void NoteMarkedRow(int row);

private:
    friend class TBookmark;
    void HashChanged(std::int32_t oldHash, std::int32_t newHash);

    std::vector<std::unique_ptr<TBookmark>> items_;
    TUrlHashCounts hashCounts_;
    int lowestMarkedRow_ = INT_MAX;
};

// The program-wide list (nullptr between FreeBookmarkList and CreateBookmarkList).
TBookmarkList* BookmarkList();
void CreateBookmarkList();
// Frees the bookmarks from the last to the first, then the list.
void FreeBookmarkList();
// As FreeBookmarkList, for a process that ends right after: the bookmarks are
// left to the process's end instead of being freed one by one.
void LeaveBookmarkListToProcessEnd();
// A new bookmark appended to the list (a missing list is created first).
TBookmark* NewBookmark();
// Some bookmark's UrlHash equals UrlHash(url); False without a list.
bool IsKnownUrl(std::string_view url);
// Some bookmark's Url equals url without regard to case; linear.
bool ContainsBookmarkUrl(std::string_view url);
