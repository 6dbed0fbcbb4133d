#include "engine/check/check_thread.h"

#include <condition_variable>
#include <memory>
#include <utility>

#include "diagnostics/thread_tracer.h"
#include "engine/check/binary_body_filter.h"
#include "engine/check/check_lock.h"
#include "engine/check/recheck_runner.h"
#include "diagnostics/worker_exception.h"
#include "engine/engine_state.h"
#include "engine/http/idn_encoding.h"
#include "engine/http/my_win_inet.h"

struct TCheckThread::TEnd {
    std::mutex lock;
    std::condition_variable ended;
    bool started = false;
    bool done = false;
    // Set by the worker when it hands back; read by it when the body ends.
    bool handedBack = false;
};

TCheckThread::TCheckThread(TDoneHandler onDone, QObject* parent)
    : QObject(parent),
      onDone_(std::move(onDone)),
      clientFactory_(Engine().CheckClientFactory),
      end_(std::make_shared<TEnd>()) {}

TCheckThread::~TCheckThread() = default;

void TCheckThread::start() {
    {
        std::lock_guard guard(end_->lock);
        if (end_->started) return;
        end_->started = true;
    }
    const bool running = CheckWorkerThreads().Run([this, end = end_] {
        Execute();
        // Frees itself: the object lives on the main thread. The hand-back
        // has asked for its deletion (and the body has not touched it since);
        // a body that ended without one asks here.
        if (!end->handedBack) QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
        std::lock_guard guard(end->lock);
        end->done = true;
        end->ended.notify_all();
    });
    if (!running) {
        // No thread could be made: the body ends before it began.
        std::lock_guard guard(end_->lock);
        end_->done = true;
    }
}

void TCheckThread::wait() {
    std::unique_lock guard(end_->lock);
    end_->ended.wait(guard, [this] { return !end_->started || end_->done; });
}

void TCheckThread::Execute() {
    TraceThreadEnter(this);
    TraceThreadSetName(this, Url);
    try {
        if (ViaBrowser)
            RunViaBrowser();
        else
            RequestLoop();
    } catch (...) {
        // The reporter hands a worker thread's exception to the main thread.
        ReportWorkerException(QThread::currentThread());
    }
    TraceThreadLeave();
}

void TCheckThread::RequestLoop() {
    try {
        bool succeeded = false;
        bool in2xx = false;
        while (!(succeeded && in2xx) && Attempts > 0) {
            --Attempts;
            succeeded = DoRequest();
            in2xx = StatusCode >= 200 && StatusCode <= 299;
        }
    } catch (...) {
        HandBack(false);
        throw;
    }
    HandBack(true);
}

bool TCheckThread::DoRequest() {
    std::unique_ptr<TMyWinInet> client = clientFactory_ ? clientFactory_() : std::make_unique<TMyWinInet>();
    client->OnBeforeDocDownload = [this](TMyWinInet& sender, const std::string& headers,
                                         std::int32_t statusCode, std::int32_t& maxKB, bool& cancel) {
        HeaderFilter(sender, headers, statusCode, maxKB, cancel);
    };
    client->OnCheckAbort = [this](TMyWinInet& sender, bool& abort) { AbortPoll(sender, abort); };
    client->Url = IdnEncodeUrl(Url);
    client->UseWinInetCookies = UseWinInetCookies;
    client->UserAgent = UserAgent;
    client->UsePreconfigProxy = UsePreconfigProxy;
    client->Timeout = Timeout;
    client->AcceptLanguage = "en";

    PublishWinInet(client.get());
    bool result = false;
    try {
        result = client->Get();
        // The client is freed right after: its texts are taken, not copied.
        ResponseHeaders = std::move(client->ResponseHeaders);
        Content = std::move(client->Content);
        StatusCode = client->StatusCode;
        FinalUrl = std::move(client->Url);
    } catch (...) {
        PublishWinInet(nullptr);
        throw;
    }
    PublishWinInet(nullptr);
    return result;
}

void TCheckThread::PublishWinInet(TMyWinInet* client) {
    std::lock_guard guard(winInetLock_);
    winInet_ = client;
}

void TCheckThread::CloseClientHandles() {
    std::lock_guard guard(winInetLock_);
    if (winInet_ == nullptr) return;
    try {
        winInet_->CloseHandles();
    } catch (...) {
    }
}

bool TCheckThread::HasWinInet() {
    std::lock_guard guard(winInetLock_);
    return winInet_ != nullptr;
}

void TCheckThread::HeaderFilter(TMyWinInet& /*sender*/, const std::string& headers,
                                std::int32_t /*statusCode*/, std::int32_t& maxKB, bool& /*cancel*/) {
    if (IsBinaryBody(Url, headers)) maxKB = 1;
}

void TCheckThread::AbortPoll(TMyWinInet& /*sender*/, bool& abort) { abort = IsCheckAborted(); }

void TCheckThread::RunViaBrowser() {
    try {
        std::int32_t status = 0;
        std::string finalUrl;
        std::string headers;
        std::string page;
        RunEdgeHelper(Url, status, finalUrl, headers, page, IsCheckAborted);
        StatusCode = status;
        FinalUrl = finalUrl;
        ResponseHeaders = headers;
        Content = page;
    } catch (...) {
        HandBack(false);
        throw;
    }
    HandBack(true);
}

void TCheckThread::HandBack(bool bodyEnds) {
    // Synchronize: the main thread runs SyncDone while this thread waits.
    // When nothing but the end of the body follows, the thread may take the
    // next worker as soon as it is free: the scheduler starts that worker
    // right after this hand-back, and so need not wake another thread.
    //
    // Once the main thread has run SyncDone, it takes the texts out of this
    // object for this thread to release (a body of a hundred kilobytes is
    // freed here, not on the main thread) and asks for the object's
    // deletion, which runs once this call has returned. From then on the
    // body does not touch the object: it only ends.
    TWorkerThreads::TThread* const thread = bodyEnds ? TWorkerThreads::CurrentThread() : nullptr;
    std::string content;
    std::string headers;
    end_->handedBack = true;
    QMetaObject::invokeMethod(
        this,
        [this, thread, &content, &headers] {
            const auto finish = [&] {
                content.swap(Content);
                headers.swap(ResponseHeaders);
                deleteLater();
                TWorkerThreads::EndingSoon(thread);
            };
            try {
                SyncDone();
            } catch (...) {
                finish();
                throw;
            }
            finish();
        },
        Qt::BlockingQueuedConnection);
}

void TCheckThread::SyncDone() {
    if (onDone_) onDone_(*this);
}
