#pragma once
// TCheckThread: the worker that checks one http or https URL away from the
// main thread. It makes up to Attempts GET requests with its own TMyWinInet
// (or, for a row to be checked again in a browser engine, runs the helper
// program), hands status, final URL, headers and body back to the main
// thread with a blocking call, and frees itself when it ends. It never
// touches the grid or a bookmark; it knows its row only by index. Its body
// runs on a thread of its own (4 MB of stack, lowest priority) from the
// check workers' threads (worker_threads.h), which outlive it for the next
// worker.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <QObject>
#include <QThread>

#include "diagnostics/traced_thread.h"
#include "engine/check/worker_threads.h"

class TMyWinInet;

class TCheckThread : public QObject, public TTracedThread {
    Q_OBJECT

public:
    // The hand-back: runs on the main thread while the worker waits.
    using TDoneHandler = std::function<void(TCheckThread& thread)>;

    // Created on the main thread and not started ("suspended"). Frees
    // itself: the hand-back asks the main thread to delete it, and the body
    // does not touch it after that (a body that ends without a hand-back
    // asks when it ends). onDone is the hand-back; parent (may be nullptr)
    // keeps track of living workers.
    // The engine's client factory is copied here, so the worker never reads
    // the engine state from its own thread.
    explicit TCheckThread(TDoneHandler onDone, QObject* parent = nullptr);
    ~TCheckThread() override;

    std::string ClassName() const override { return "TCheckThread"; }

    // Runs the body (Execute) on a thread of its own with a stack of
    // stackSize() bytes at the lowest priority.
    void start();
    std::uint32_t stackSize() const { return kCheckThreadStackSize; }
    // Waits until the body has ended (at once when it never started).
    void wait();

    // Settings, filled in by the scheduler before the start.
    bool ViaBrowser = false;
    std::int32_t Row = 0;
    std::int32_t Attempts = 0;
    bool UsePreconfigProxy = true;
    bool UseWinInetCookies = false;
    std::int32_t Timeout = 60;
    std::string Url;
    std::string UserAgent;

    // Results, read by the hand-back.
    std::string ResponseHeaders;
    std::string Content;
    std::string FinalUrl;
    std::int32_t StatusCode = 0;

    // Main thread: closes the handles of the request in progress, so that a
    // blocked call returns at once; nothing between two requests. Safe
    // against the worker freeing its client at the same moment; an
    // exception while closing is ignored.
    void CloseClientHandles();
    // Whether a request is in progress (its client is published).
    bool HasWinInet();
    // Main thread: the hand-back will do nothing (its receiver is going away).
    void DetachDoneHandler() { onDone_ = nullptr; }

private:
    // The body's end, shared with the thread that runs it, which may still
    // signal it when this object is already gone.
    struct TEnd;

    void Execute();
    void RequestLoop();
    bool DoRequest();
    void RunViaBrowser();
    void HeaderFilter(TMyWinInet& sender, const std::string& headers, std::int32_t statusCode,
                      std::int32_t& maxKB, bool& cancel);
    void AbortPoll(TMyWinInet& sender, bool& abort);
    // Synchronize(SyncDone). bodyEnds: only the end of the body follows (no
    // exception to report).
    void HandBack(bool bodyEnds);
    void SyncDone();
    void PublishWinInet(TMyWinInet* client);

    TDoneHandler onDone_;
    // Makes the client of each request (empty: the real client).
    std::function<std::unique_ptr<TMyWinInet>()> clientFactory_;
    // WinInet: the client of the request in progress, nullptr outside one.
    // Published after the client is set up, cleared before it is freed; the
    // main thread closes its handles only while holding the same lock.
    std::mutex winInetLock_;
    TMyWinInet* winInet_ = nullptr;
    std::shared_ptr<TEnd> end_;
};
