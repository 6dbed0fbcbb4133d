#include "engine/sources/bookmark_list.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "foundation/html_parser_core.h"
#include "foundation/process_end.h"
#include "foundation/crc32.h"
#include "foundation/string_case.h"

std::int32_t UrlHash(std::string_view url) {
    // Lower case keeps the length and leaves a "/" as it is, so the slash
    // can follow it: the same text with one copy fewer.
    std::string key = LowerCaseUtf8(url);
    if (key.empty() || key.back() != '/') key += '/';
    return static_cast<std::int32_t>(Crc32OfText(key));
}

void TBookmark::SetMarked(bool marked) {
    marked_ = marked;
    if (marked && owner_ != nullptr) owner_->NoteMarkedRow(gridRow_);
}

void TBookmark::SetUrl(std::string_view url) {
    if (url == url_) return;
    const std::int32_t oldHash = urlHash_;
    url_ = std::string(url);
    urlHash_ = ::UrlHash(url_);
    if (owner_ != nullptr) owner_->HashChanged(oldHash, urlHash_);
}

TBookmarkList::~TBookmarkList() {
    while (!items_.empty()) items_.pop_back();
}

TBookmark* TBookmarkList::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

TBookmark* TBookmarkList::Add() {
    auto bookmark = std::make_unique<TBookmark>();
    bookmark->owner_ = this;
    hashCounts_.Add(bookmark->urlHash_);
    items_.push_back(std::move(bookmark));
    return items_.back().get();
}

bool TBookmarkList::ContainsHash(std::int32_t hash) const {
    return hashCounts_.Contains(hash);
}

void TBookmarkList::HashChanged(std::int32_t oldHash, std::int32_t newHash) {
    hashCounts_.Remove(oldHash);
    hashCounts_.Add(newHash);
}

void TBookmarkList::Sort(const TBookmarkCompare& compare) {
    std::sort(items_.begin(), items_.end(),
              [&compare](const std::unique_ptr<TBookmark>& a, const std::unique_ptr<TBookmark>& b) {
                  return compare(*a, *b) < 0;
              });
}

int TBookmarkOrder::operator()(const TBookmark& a, const TBookmark& b) const {
    return Descending ? Key(b).compare(Key(a)) : Key(a).compare(Key(b));
}

void TBookmarkList::Sort(const TBookmarkOrder& order) {
    // The sort moves small records, not texts; a record's index is the
    // bookmark's place before the sort. The keys lie one after the other in
    // the arena's blocks: no text of its own per key, no copies of a
    // growing text.
    struct TKeyed {
        std::string_view key;
        std::size_t index;
    };
    TMyTextArena keys;
    std::string key;
    std::vector<TKeyed> keyed;
    keyed.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (order.AppendKey != nullptr) {
            key.clear();
            order.AppendKey(*items_[i], key);
        } else {
            key = order.Key(*items_[i]);
        }
        keyed.push_back({keys.Add({key}), i});
    }
    // string_view compares its bytes as unsigned values, as the keys need.
    if (order.Descending)
        std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) { return b.key < a.key; });
    else
        std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) { return a.key < b.key; });
    // Everything that can throw is done: the list is never left half moved.
    std::vector<std::unique_ptr<TBookmark>> sorted;
    sorted.reserve(items_.size());
    for (const TKeyed& k : keyed) sorted.push_back(std::move(items_[k.index]));
    items_.swap(sorted);
}

void TBookmarkList::RaiseLowestMarkedRow(int row) {
    if (row > lowestMarkedRow_) lowestMarkedRow_ = row;
}

void TBookmarkList::NoteMarkedRow(int row) {
    // A bookmark whose row is unknown may be anywhere.
    const int at = row < 0 ? 0 : row;
    if (at < lowestMarkedRow_) lowestMarkedRow_ = at;
}

TBookmarkList* BookmarkList() { return Engine().BookmarkList.get(); }

void CreateBookmarkList() { Engine().BookmarkList = std::make_unique<TBookmarkList>(); }

void FreeBookmarkList() { Engine().BookmarkList.reset(); }

void LeaveBookmarkListToProcessEnd() { LeaveToProcessEnd(std::move(Engine().BookmarkList)); }

TBookmark* NewBookmark() {
    if (!Engine().BookmarkList) CreateBookmarkList();
    return Engine().BookmarkList->Add();
}

bool IsKnownUrl(std::string_view url) {
    const TBookmarkList* list = BookmarkList();
    return list != nullptr && list->ContainsHash(UrlHash(url));
}

bool ContainsBookmarkUrl(std::string_view url) {
    const TBookmarkList* list = BookmarkList();
    if (list == nullptr) return false;
    const std::string wanted = LowerCaseUtf8(url);
    for (int i = 0; i < list->Count(); ++i)
        if (LowerCaseUtf8(list->Item(i)->Url()) == wanted) return true;
    return false;
}
