#pragma once
// The worker that fetches one picture of the light viewer and scales it for
// the image cache: an http or https address through the simple GET, an
// existing local file from disk. Bytes that are no picture give the built-in
// placeholder picture instead; nothing fetched gives no picture at all. The
// result goes back to the main thread with a blocking call, which hands it
// to ImageCache; the thread never touches a viewer.
//
// Threads are never waited for or cancelled: one that is still running when
// the program ends holds nothing up.

#include <atomic>
#include <cstdint>
#include <string>

#include <QObject>
#include <QPointer>
#include <QThread>

#include "diagnostics/traced_thread.h"

inline constexpr std::uint32_t kDownloadImageStackSize = 4194304;

// Decodes the picture (its format taken from the content) and scales it:
// large, to 6 x size pixels high and as wide as its aspect asks (truncated);
// else to size x size. The result is a complete BMP file. False, with bmp
// empty, when the bytes are no picture or the scaling fails.
bool ScaleImageToBmp(const std::string& bytes, std::int32_t size, bool large, std::string& bmp);

class TDownloadImageThread : public QThread, public TTracedThread {
public:
    // Created on the main thread with a 4 MB stack and started with start();
    // frees itself on the main thread once the body has ended. window gets
    // the arrival message (through the cache) and may be gone by then.
    TDownloadImageThread(const QPointer<QObject>& window, std::string url, std::int32_t size, bool large);
    ~TDownloadImageThread() override;

    std::string ClassName() const override { return "TDownloadImageThread"; }

    // Download threads whose objects still exist (for tests and benchmarks
    // that wait until every download has ended).
    static int LiveCount() { return liveCount_.load(); }

protected:
    void run() override;

private:
    void Execute();
    // Synchronize(StoreResult): delivers the result into ImageCache on the
    // main thread while this thread waits.
    void HandBack();
    void StoreResult();

    QPointer<QObject> window_;
    std::string url_;
    std::int32_t size_ = 0;
    bool large_ = false;
    std::string result_;

    static std::atomic<int> liveCount_;
};
