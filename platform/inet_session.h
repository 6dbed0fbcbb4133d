#pragma once
// The session and connection handles of our HTTP layer (the stand-in for the
// WinINet session and connection handles). Neither does any
// network work by itself: the session carries the user agent, the proxy
// choice and the time-out, the connection the server and its credentials. The
// request (platform/inet_request.h) does the exchange over libcurl.
//
// Handles are shared: a request keeps its connection and session alive. Every
// call is made from the thread that runs the exchange, except Close(), which
// any thread may call at any time.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

// Default limit of each wait and of the connection set-up.
inline constexpr int kInetDefaultTimeoutMs = 60000;

class TInetSession {
public:
    // usePreconfigProxy: take the proxy from the usual environment variables
    // (http_proxy, https_proxy, no_proxy); False: always connect directly.
    static std::shared_ptr<TInetSession> Open(std::string_view userAgent,
                                              bool usePreconfigProxy = true);

    TInetSession(std::string userAgent, bool usePreconfigProxy);
    TInetSession(const TInetSession&) = delete;
    TInetSession& operator=(const TInetSession&) = delete;

    const std::string& UserAgent() const { return userAgent_; }
    bool UsePreconfigProxy() const { return usePreconfigProxy_; }

    // Connection time-out and limit of every wait of the requests opened
    // afterwards, in milliseconds (below 1: the default).
    void SetTimeoutMs(int ms);
    int TimeoutMs() const { return timeoutMs_.load(); }

    // Any thread. Requests under a closed session fail their next wait.
    void Close() { closed_.store(true); }
    bool IsClosed() const { return closed_.load(); }

private:
    const std::string userAgent_;
    const bool usePreconfigProxy_;
    std::atomic<int> timeoutMs_{kInetDefaultTimeoutMs};
    std::atomic<bool> closed_{false};
};

class TInetConnection {
public:
    // port 0: the scheme's default port. nullptr for an empty host (nothing to
    // connect to) or a missing session.
    static std::shared_ptr<TInetConnection> Open(std::shared_ptr<TInetSession> session,
                                                 std::string_view host, int port,
                                                 std::string_view userName,
                                                 std::string_view password);

    TInetConnection(std::shared_ptr<TInetSession> session, std::string host, int port,
                    std::string userName, std::string password);
    TInetConnection(const TInetConnection&) = delete;
    TInetConnection& operator=(const TInetConnection&) = delete;

    const std::shared_ptr<TInetSession>& Session() const { return session_; }
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    const std::string& UserName() const { return userName_; }
    const std::string& Password() const { return password_; }

    // Starts as the session's value.
    void SetTimeoutMs(int ms);
    int TimeoutMs() const { return timeoutMs_.load(); }

    // Any thread. Closed when this handle or its session was closed.
    void Close() { closed_.store(true); }
    bool IsClosed() const { return closed_.load() || session_->IsClosed(); }

private:
    const std::shared_ptr<TInetSession> session_;
    const std::string host_;
    const int port_;
    const std::string userName_;
    const std::string password_;
    std::atomic<int> timeoutMs_;
    std::atomic<bool> closed_{false};
};
