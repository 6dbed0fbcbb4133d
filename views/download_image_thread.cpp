/*
 * Fetches one picture on a worker thread and turns it into a BMP for the image cache. run() enters
 * Execute, which fetches the bytes, scales them into result_ and calls HandBack; that runs
 * StoreResult on the main thread. result_ is used by both threads without a lock, which works
 * because the worker stands still during the handover.
 */
#include "views/download_image_thread.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <utility>

#include "diagnostics/thread_tracer.h"
#include "diagnostics/worker_exception.h"
#include "foundation/file_io.h"
#include "foundation/file_queries.h"
#include "foundation/http_get_simple.h"
#include "foundation/url_parts.h"
#include "views/wv_image_cache.h"
#include "views/wv_placeholder_image.h"

namespace {

// A size of 100 makes a large picture 600 pixels high.
constexpr int kLargeImageRows = 6;

// The picture's bytes: the body of a successful GET, or an existing local
// file; empty for anything else.
std::string FetchImage(const std::string& url) {
    std::string bytes;
    if (IsHttpUrl(url)) {
        // A failed GET may have read an error page: that is no picture.
        if (!HttpGetSimple(url, bytes, true)) bytes.clear();
    } else if ((IsLocalFileUrl(url) || IsPosixPath(url)) && MyFileExists(url)) {
        LoadFileTo(bytes, url);
    }
    return bytes;
}

}  // namespace

bool ScaleImageToBmp(const std::string& bytes, std::int32_t size, bool large, std::string& bmp) {
    bmp.clear();
    // fromRawData does not copy, so bytes must stay alive and unchanged until the picture is
    // decoded.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer source(&data);
    if (!source.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&source);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return false;

    std::int32_t width = size;
    std::int32_t height = size;
    if (large) {
        height = kLargeImageRows * size;
        // With size 100, a picture of 800 x 400 gets height 600 and width 600 * 800 / 400 = 1200.
        const double w = static_cast<double>(height) * picture.width() / picture.height();
        // Tested before the cast, since converting a double that does not fit the integer type is
        // undefined.
        if (!(w < 1 << 30)) return false;
        width = static_cast<std::int32_t>(w);
    }
    // A very narrow picture can end here: 1 x 1000 at size 100 gives a width of 0.6, cut to 0. A
    // size of zero or less ends here too.
    if (width <= 0 || height <= 0) return false;
    const QImage scaled = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return false;
    // The bitmap starts as the page's white, so transparent parts look as
    // they would on the page.
    QImage bitmap(width, height, QImage::Format_RGB32);
    if (bitmap.isNull()) return false;
    bitmap.fill(Qt::white);
    {
        // The inner block ends the painter before the bitmap is saved.
        QPainter painter(&bitmap);
        painter.drawImage(0, 0, scaled);
    }
    QByteArray out;
    QBuffer target(&out);
    if (!target.open(QIODevice::WriteOnly) || !bitmap.save(&target, "BMP")) return false;
    bmp.assign(out.constData(), static_cast<std::size_t>(out.size()));
    return true;
}

std::atomic<int> TDownloadImageThread::liveCount_{0};

TDownloadImageThread::TDownloadImageThread(const QPointer<QObject>& window, std::string url, std::int32_t size,
                                           bool large)
    : window_(window), url_(std::move(url)), size_(size), large_(large) {
    // Counted from construction, not from start(), until the destructor has run on the main
    // thread.
    ++liveCount_;
    setStackSize(kDownloadImageStackSize);
    // The object lives on the main thread, which frees it after the body.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TDownloadImageThread::~TDownloadImageThread() { --liveCount_; }

void TDownloadImageThread::run() { Execute(); }

// The inner catch hands back an empty result before it rethrows, so the main thread gets its
// answer after a failure too; the outer one reports the exception and keeps it from leaving the
// thread. The normal HandBack stands outside the inner try, so a failure in it does not lead to a
// second handover.
void TDownloadImageThread::Execute() {
    TraceThreadEnter(this);
    TraceThreadSetName(this, "Download: " + url_);
    try {
        try {
            const std::string bytes = FetchImage(url_);
            // Bytes that are no picture show the placeholder, scaled alike.
            if (!bytes.empty() && !ScaleImageToBmp(bytes, size_, large_, result_))
                ScaleImageToBmp(WVPlaceholderImage(), size_, large_, result_);
        } catch (...) {
            result_.clear();
            HandBack();
            throw;
        }
        HandBack();
    } catch (...) {
        ReportWorkerException(this);
    }
    TraceThreadLeave();
}

void TDownloadImageThread::HandBack() {
    // The thread object belongs to the main thread, so the call is queued there. Calling this from
    // the main thread itself would deadlock.
    QMetaObject::invokeMethod(
        this, [this] { StoreResult(); }, Qt::BlockingQueuedConnection);
}

void TDownloadImageThread::StoreResult() {
    // Without a cache the result is dropped.
    if (ImageCache) ImageCache->DeliverImage(window_, url_, std::move(result_), large_);
}
