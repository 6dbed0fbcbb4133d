#pragma once
// The pictures of the light viewer's images: one cache for all viewers of
// the process. A viewer's painter looks a picture up; on a miss it starts a
// download, which fetches and scales the picture on a worker thread and hands
// it back on the main thread; the viewer then gets an arrival message and
// paints again. Pictures are kept already scaled, as complete BMP files.
//
// The cache and its items are used on the main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QEvent>
#include <QObject>
#include <QPointer>

// Posted to a viewer's drawing surface when a picture has arrived; the
// surface paints again.
inline constexpr QEvent::Type kWVImageDoneEvent = static_cast<QEvent::Type>(QEvent::User + 1);

struct TWVImageItem {
    std::string Url;        // as requested: an http or https URL, or a local file path
    std::string Data;       // a BMP file of the scaled picture; empty until delivered
    std::int32_t Size = 0;  // the line height the picture is scaled for
    bool Large = false;     // six lines high, aspect kept; else a square icon of one line
};

class TWVImageCache {
public:
    TWVImageCache();
    ~TWVImageCache();
    TWVImageCache(const TWVImageCache&) = delete;
    TWVImageCache& operator=(const TWVImageCache&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // Oldest first; nullptr outside 0 .. Count() - 1.
    TWVImageItem* Item(int index) const;

    // The first item of that size class whose address equals url ignoring
    // ASCII case; -1 when there is none.
    int FindItem(std::string_view url, bool large) const;
    // Adds an empty item for the address (so no later paint starts a second
    // download, also when this one fails), starts a download thread that
    // will notify window, then trims.
    void StartDownload(const QPointer<QObject>& window, std::string_view url, std::int32_t size, bool large);
    // The hand-back of a download: data that is not empty fills the first
    // matching item, and then window (when it still exists) gets the arrival
    // message. Nothing happens without a match or without data.
    void DeliverImage(const QPointer<QObject>& window, std::string_view url, std::string data, bool large);
    // Above 150 items, the oldest go until 100 remain.
    void Trim();

private:
    std::vector<std::unique_ptr<TWVImageItem>> items_;
};

// The one cache of the process: made by the first viewer, freed when the
// program ends. Downloads deliver into it; without it they deliver nothing.
extern std::unique_ptr<TWVImageCache> ImageCache;

// Makes ImageCache when it does not exist yet.
void CreateImageCache();
