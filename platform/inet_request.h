#pragma once
// One HTTP/1.1 GET over libcurl's multi interface, driven on the calling
// thread: our stand-in for a WinINet request handle. curl follows no
// redirects, keeps no cookies and decodes no content here; the caller does
// all of that itself. The raw response headers are those of the last response
// (the header callback), the raw request headers those curl really sent (the
// debug callback). The body is handed out in blocks of at most 1024 bytes.
//
// Every wait runs in slices of at most 100 ms and ends early when the handle
// (or its connection or session) was closed, or when the abort poll answers
// True. A wait that gets nothing for the time-out fails. After a failed wait
// the request stays failed: later calls fail at once, without waiting.
//
// All calls come from one thread, except Close(), which any thread may call
// while that thread is blocked in a wait: the wait returns at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/inet_errors.h"
#include "platform/inet_session.h"

// Largest block ReadFile hands out.
inline constexpr std::uint32_t kInetReadBlockSize = 1024;

class TInetRequest {
public:
    // A GET of objectName (the path and query, without the leading "/") on
    // the connection's server, over TLS when secure. nullptr when the
    // connection is missing or curl cannot give its handles.
    static std::shared_ptr<TInetRequest> Open(std::shared_ptr<TInetConnection> connection,
                                              std::string_view objectName, bool secure);
    // A GET of a whole http or https URL whose redirects the layer follows
    // itself (at most 20, only to http and https URLs): the simple GET.
    static std::shared_ptr<TInetRequest> OpenUrl(std::shared_ptr<TInetSession> session,
                                                 std::string_view url);

    ~TInetRequest();
    TInetRequest(const TInetRequest&) = delete;
    TInetRequest& operator=(const TInetRequest&) = delete;

    // Limit of each wait and of the connection set-up (below 1: the
    // default). Starts as the connection's (or session's) value.
    void SetTimeoutMs(int ms);
    int TimeoutMs() const;

    // Asked between the slices of every wait, on the waiting thread; True
    // ends the wait as failed.
    void SetAbortPoll(std::function<bool()> poll);

    // One "Name: value" line, sent after the request line and the Host line,
    // in the order added.
    void AddHeader(std::string_view line);

    // The next Send accepts any server certificate and host name.
    void IgnoreCertificateErrors();

    // The file of trusted certificates that the next Send checks the server
    // against, in place of the system's bundle. A file that cannot be read
    // refuses every certificate, as on a system without a bundle.
    void SetCaFile(const std::string& path);

    // Sends the request and waits until the final response's headers have
    // arrived. 0 on success, else one of the kInetError numbers
    // (platform/inet_errors.h). May be called again to send the same request
    // anew.
    std::uint32_t Send();

    // Body bytes ready to read; waits for the next piece of the body when
    // none is buffered. 0 at the end of the body (also when the server cut it
    // short). False when the request failed, was closed or the wait failed.
    bool QueryDataAvailable(std::uint32_t& bytes);

    // Copies at most min(size, 1024) body bytes; waits like
    // QueryDataAvailable when none is buffered. bytesRead 0 at the end.
    // With a body target, buffer may be null: the bytes read stay in the
    // target and are not copied.
    bool ReadFile(char* buffer, std::uint32_t size, std::uint32_t& bytesRead);

    // Body bytes go straight to the end of *target (null: back to the own
    // buffer) instead of a buffer of the layer's own, so that a caller that
    // keeps the whole body need not copy it: what is read stays in place,
    // and what follows the bytes read is the part not read yet, which the
    // caller cuts off when it stops reading. Bytes buffered and not read yet
    // move along. A new Send clears the target. *target must outlive every
    // call of this request while it is set.
    void SetBodyTarget(std::string* target);

    // The last response's header lines as received (status line first, CRLF
    // line ends, the empty line last); empty before a response came.
    std::string RawResponseHeaders() const;
    // The request header block curl sent last (request line first).
    std::string RawRequestHeaders() const;
    // The digits of the last response's status line; empty when none came.
    std::string StatusCodeText() const;
    // The last response's Content-Length as curl read it; -1 when it gave
    // none, or when no response came.
    std::int64_t ContentLength() const;
    // The error number of the last failure, 0 when none.
    std::uint32_t LastError() const;

    // Any thread: marks the handle closed and wakes a blocked wait.
    void Close();
    // This handle, its connection or its session was closed.
    bool IsClosed() const;

    struct TImpl;

private:
    explicit TInetRequest(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> impl_;
};
