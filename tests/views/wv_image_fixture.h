#pragma once
// Shared pieces of the viewer image tests: pictures made in the test, a
// receiver that counts arrival messages, a gate that holds a server answer
// back, and a fixture that gives every test a fresh ImageCache and waits for
// every download thread to end before the next test.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QtTest/QTest>

#include <condition_variable>
#include <mutex>
#include <string>

#include "views/download_image_thread.h"
#include "views/wv_image_cache.h"

namespace bvtest {

// The picture as a file of the format ("PNG", "JPG", "BMP").
inline std::string ImageFile(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline QImage SolidImage(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Upper half red, lower half blue.
inline QImage RedOverBlue(int w, int h) {
    QImage image = SolidImage(w, h, Qt::blue);
    QPainter(&image).fillRect(0, 0, w, h / 2, Qt::red);
    return image;
}

inline QImage DecodeBmp(const std::string& bmp) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size()), "BMP");
}

// A receiver of the arrival message.
class TArrivalCounter : public QObject {
public:
    int Arrivals = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kWVImageDoneEvent) {
            ++Arrivals;
            return true;
        }
        return QObject::event(e);
    }
};

// Holds a server answer until opened (at the latest when the gate goes).
class TGate {
public:
    ~TGate() { Open(); }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Processes events until every download thread has ended and been freed.
inline bool WaitForDownloads(int timeoutMs = 5000) {
    return QTest::qWaitFor([] { return TDownloadImageThread::LiveCount() == 0; }, timeoutMs);
}

class ImageCacheFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ImageCache.reset();
        CreateImageCache();
    }
    void TearDown() override {
        EXPECT_TRUE(WaitForDownloads()) << "download threads still running";
        ImageCache.reset();
    }
    TWVImageCache& Cache() { return *ImageCache; }
    // Waits until the item for the address holds a picture.
    bool WaitForData(const std::string& url, bool large, int timeoutMs = 5000) {
        return QTest::qWaitFor(
            [&] {
                const TWVImageItem* item = Cache().Item(Cache().FindItem(url, large));
                return item != nullptr && !item->Data.empty();
            },
            timeoutMs);
    }
    const std::string& Data(const std::string& url, bool large) {
        static const std::string none;
        const TWVImageItem* item = Cache().Item(Cache().FindItem(url, large));
        return item ? item->Data : none;
    }
};

}  // namespace bvtest
