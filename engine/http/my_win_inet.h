#pragma once
// TMyWinInet: one synchronous HTTP or HTTPS exchange for one caller thread. It
// opens its own session, connection and request handles, sends a browser-like
// GET, reports the response headers, follows redirects itself (at most 20),
// keeps its own cookie jar across the redirect chain, reads the body in
// 1024-byte blocks under a size limit, decodes gzip, deflate and Brotli bodies
// and reports every step as a log line. It never throws to its caller: the
// outcome is the Boolean of Get, StatusCode, ErrorCode and the texts it leaves.
//
// ErrorCode: 0 completed; 1 a session, connection or request handle could not
// be opened; 3 the send failed (no connection, no answer, a certificate
// refused even without checks) or the body could not be read; 5 aborted
// between two redirect hops; 6 time-out, also an abort noticed inside a
// request; 7 a 21st redirect. A failed send, query, read or redirect chain
// leaves one line "error> <step> (<error number>): <reason>" in the log.
//
// Everything runs on the thread that calls Get, events included; CloseHandles
// is the one call another thread may make on a running client (to abort it).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/my_timeout.h"
#include "platform/inet_request.h"
#include "platform/inet_session.h"

// The browser-like user agent of every request of this program.
inline constexpr const char* kMyWinInetDefaultUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/137.0.0.0 Safari/537.36";

// Text bodies stop here (bytes): the part read is kept and still decoded.
inline constexpr std::int32_t kMyWinInetTextBodyCap = 32 * 1024 * 1024;

// The system's offline mode: never on here.
bool IsGlobalOffline();

// The three handles, for tests that make one of them fail to open.
enum class TInetHandleKind { Session, Connection, Request };

class TMyWinInet {
public:
    using TCheckAbortEvent = std::function<void(TMyWinInet& sender, bool& abort)>;
    using TLogEvent =
        std::function<void(TMyWinInet& sender, std::uint8_t level, const std::string& text)>;
    using TBeforeDocDownloadEvent =
        std::function<void(TMyWinInet& sender, const std::string& headers,
                           std::int32_t statusCode, std::int32_t& maxKB, bool& bCancel)>;

    TMyWinInet();
    ~TMyWinInet();
    TMyWinInet(const TMyWinInet&) = delete;
    TMyWinInet& operator=(const TMyWinInet&) = delete;

    // Runs the request and its redirects; True when a body was read.
    bool Get();
    // Closes the request, connection and session handles that are open, each
    // exactly once. Any thread; a request blocked in a wait returns at once.
    void CloseHandles();

    // Polled at every check point and inside every wait; True aborts.
    TCheckAbortEvent OnCheckAbort;
    // Receives every log line with its level.
    TLogEvent OnLog;
    // Called once per request after the headers, before the body: the header
    // report, the status and the size limit in units of 1000 bytes, which the
    // handler may change. bCancel is offered for the handler's sake; the body
    // is read whatever it says.
    TBeforeDocDownloadEvent OnBeforeDocDownload;

    // The open handles of the running request (empty outside a request).
    std::atomic<std::shared_ptr<TInetSession>> hSession;
    std::atomic<std::shared_ptr<TInetConnection>> hConnect;
    std::atomic<std::shared_ptr<TInetRequest>> hRequest;

    // Restarted with Timeout at the start of every request.
    TMyTimeout Deadline;
    // Absolute redirect target found in the last response.
    std::string Relocation;
    // Trimmed value of the last Content-Encoding header of the current request.
    std::string ContentEncoding;
    // Body bytes read so far.
    std::int32_t BytesReceived = 0;
    // A handle could not be opened.
    bool HandleFailed = false;
    // The request URL; after Get, the final URL.
    std::string Url;
    std::string UserAgent = kMyWinInetDefaultUserAgent;
    // Server credentials; taken from the URL when both are empty.
    std::string UserName;
    std::string Password;
    // The own cookie jar: one Set-Cookie value per CRLF line.
    std::string Cookies;
    // Seconds; the per-request deadline and the limit of every wait.
    std::int32_t Timeout = 120;
    // Body limit in units of 1000 bytes; 0 = none (text bodies still stop at
    // kMyWinInetTextBodyCap).
    std::int32_t MaxDownloadKB = 0;
    // Value of the accept-language header; empty sends "en-US,en;q=0.9".
    std::string AcceptLanguage;
    // True: proxies from the environment; False: always direct.
    bool UsePreconfigProxy = true;
    // False: the own cookie jar is used. True: the layer's cookie store would
    // be, but it keeps none, so no cookies are sent at all.
    bool UseWinInetCookies = false;
    // The last response's raw headers, then the raw request headers.
    std::string ResponseHeaders;
    // The body, decoded when a supported content coding applies.
    std::string Content;
    std::uint8_t ErrorCode = 0;
    // Status of the last response; Get sets 0 first.
    std::int32_t StatusCode = -1;
    // A relocation was found during the exchange.
    bool Redirected = false;

    // Tests: answering True makes that handle fail to open.
    std::function<bool(TInetHandleKind kind)> FailHandleOpen;

private:
    bool DoRequest(int pRequestType);
    bool RunRequest();
    // The text becomes a string only when there is a receiver.
    void Log(std::uint8_t level, std::string_view text);
    // Asks OnCheckAbort; True sets ErrorCode 5. An exception counts as False.
    bool PollAbort();
    // Asks OnCheckAbort without touching ErrorCode (the layer's waits).
    bool AskAbortHandler();
    // Check point n: aborted or timed out gives ErrorCode 6, the "timeout #n"
    // line and True (leave the request).
    bool CheckPoint(int n);
    bool HandleOpenFails(TInetHandleKind kind);
    int TimeoutMs() const;
};
