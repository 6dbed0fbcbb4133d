/*
 * Items are appended when a download starts and get their bytes later, so a result is matched by
 * address and size class, never by index or pointer. Trimming may drop an item whose thread still
 * runs; its late result is then discarded, unless the address has been requested again meanwhile.
 */
#include "views/wv_image_cache.h"

#include <QCoreApplication>

#include "platform/ascii_case.h"
#include "views/download_image_thread.h"

namespace {

constexpr int kTrimAbove = 150;
constexpr int kTrimTo = 100;

}  // namespace

std::unique_ptr<TWVImageCache> ImageCache;

void CreateImageCache() {
    if (!ImageCache) ImageCache = std::make_unique<TWVImageCache>();
}

TWVImageCache::TWVImageCache() = default;
TWVImageCache::~TWVImageCache() = default;

TWVImageItem* TWVImageCache::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

int TWVImageCache::FindItem(std::string_view url, bool large) const {
    for (int i = 0; i < Count(); ++i) {
        const TWVImageItem& item = *items_[static_cast<std::size_t>(i)];
        if (item.Large == large && AsciiSameText(item.Url, url)) return i;
    }
    return -1;
}

void TWVImageCache::StartDownload(const QPointer<QObject>& window, std::string_view url, std::int32_t size,
                                  bool large) {
    auto item = std::make_unique<TWVImageItem>();
    item->Url = std::string(url);
    item->Size = size;
    item->Large = large;
    items_.push_back(std::move(item));
    (new TDownloadImageThread(window, std::string(url), size, large))->start();
    Trim();
}

void TWVImageCache::DeliverImage(const QPointer<QObject>& window, std::string_view url, std::string data, bool large) {
    if (data.empty()) return;
    // FindItem's -1 is outside Item's range and comes back as nullptr.
    TWVImageItem* item = Item(FindItem(url, large));
    if (item == nullptr) return;
    item->Data = std::move(data);
    // The picture is kept even when the window is gone. Qt's event queue takes ownership of the
    // new event.
    if (QObject* receiver = window.data()) QCoreApplication::postEvent(receiver, new QEvent(kWVImageDoneEvent));
}

void TWVImageCache::Trim() {
    if (Count() <= kTrimAbove) return;
    // With 151 items the first 51 go and the others move down by 51, so an index found before
    // StartDownload may be stale afterwards.
    items_.erase(items_.begin(), items_.begin() + (Count() - kTrimTo));
}
