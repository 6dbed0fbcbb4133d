/*
 * Runs a small HTTP or HTTPS server on the loopback address and answers each request with a
 * prepared list of steps. One thread accepts connections and queues them; worker threads take
 * them, read requests, record each one, look up its script and play it back. The tests' thread and
 * the server's threads share one state object, whose mutex guards scripts, handlers, records and
 * the connection queue, while mode, port and listening socket are set before the first thread
 * starts. Stopping wakes every wait and joins the threads before the descriptors are closed. A
 * bound but silent port and the process set-up for curl complete the helpers.
 */
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <csignal>
#include <cstdlib>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace bvtest {

namespace {

// Checked before each read, so the buffer can pass it by up to one read of 16384 bytes before the
// connection is given up.
constexpr std::size_t kMaxHeaderBlock = 64 * 1024;
// How long a closing connection waits for the client to close its side.
constexpr int kDrainMs = 2000;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Folds only A to Z, so the result does not depend on the locale: "content-length" equals
// "Content-Length", while bytes outside ASCII must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A status missing from the table still gives a well-formed status line, such as "HTTP/1.1 418
// Status".
std::string ReasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// A line without a colon gives an empty name, which matches neither framing header in
// HttpResponseBytes.
std::string HeaderName(std::string_view line) {
    const std::size_t colon = line.find(':');
    return std::string(TrimBlanks(line.substr(0, colon == std::string_view::npos ? 0 : colon)));
}

// A self-signed certificate for 127.0.0.1 and localhost on a fresh P-256 key.
void UseSelfSignedCertificate(SSL_CTX* ctx) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // X.509 versions are stored counting from zero, so 2 means version 3, the one that may
        // carry extensions such as the alternative names below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago, so that a small clock difference does not make it "not yet
        // valid", until seven days from now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, which together with signing by its own key makes
        // the certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name,
                                                      "IP:127.0.0.1,DNS:localhost")) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        // Signing comes last because the signature covers every field set above; a change after it
        // would invalidate the certificate. The certificate is loaded before the key so that
        // OpenSSL can check that the two belong together.
        ok = X509_sign(cert, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(ctx, cert) == 1 &&
             SSL_CTX_use_PrivateKey(ctx, key) == 1;
    }
    // The context holds its own references by now, so the local ones are released on success and
    // failure alike; both calls accept null.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok) throw std::runtime_error("THttpTestServer: cannot make a certificate");
}

}  // namespace

// ---------------------------------------------------------------------------
// Response bytes and scripts

std::string HttpResponseBytes(int status, const std::vector<std::string>& headerLines,
                              std::string_view body, bool addContentLength) {
    // Header lines come without their CRLF, which is added here. With body "hi" and no framing
    // header the result gets "Content-Length: 2". A Content-Length given by the caller is sent as
    // it is, even when it differs from the body, so a test can announce more bytes than it sends.
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
    bool framed = false;
    for (const std::string& line : headerLines) {
        const std::string name = HeaderName(line);
        if (EqualsNoCase(name, "Content-Length") || EqualsNoCase(name, "Transfer-Encoding"))
            framed = true;
        out += line + "\r\n";
    }
    if (addContentLength && !framed) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

// An empty body skips the loop and gives just the final "0" chunk. Otherwise 5 bytes with a
// chunkSize of 2 become chunks of 2, 2 and 1.
std::string ChunkedBody(std::string_view body, std::size_t chunkSize) {
    static constexpr char kHex[] = "0123456789abcdef";
    // A size of 0 would never move pos forward, so it is taken as 1.
    if (chunkSize == 0) chunkSize = 1;
    std::string out;
    for (std::size_t pos = 0; pos < body.size(); pos += chunkSize) {
        const std::string_view piece = body.substr(pos, chunkSize);
        std::string size;
        // Builds the hexadecimal size from its lowest digit, putting each next one in front: for
        // 26 bytes, 26 % 16 gives "a", then 1 gives "1a". The piece is never empty here, so size
        // always gets a digit and cannot be mistaken for the final chunk.
        for (std::size_t n = piece.size(); n > 0; n /= 16) size.insert(size.begin(), kHex[n % 16]);
        out += size + "\r\n";
        out += piece;
        out += "\r\n";
    }
    out += "0\r\n\r\n";
    return out;
}

THttpScript THttpScript::Response(int status, const std::vector<std::string>& headerLines,
                                  std::string_view body) {
    THttpScript script;
    script.Send(HttpResponseBytes(status, headerLines, body));
    return script;
}

THttpScript THttpScript::Redirect(int status, std::string_view location,
                                  const std::vector<std::string>& extraHeaderLines) {
    std::vector<std::string> lines{"Location: " + std::string(location),
                                   "Content-Type: text/html"};
    lines.insert(lines.end(), extraHeaderLines.begin(), extraHeaderLines.end());
    return Response(status, lines, "<html><body>moved</body></html>");
}

// Copies the bytes into the step, so the caller's buffer need not outlive the call. Nothing is
// written until a worker runs the script.
THttpScript& THttpScript::Send(std::string_view bytes) {
    steps_.push_back({TStep::TKind::Send, std::string(bytes), 0});
    return *this;
}

THttpScript& THttpScript::Delay(int ms) {
    steps_.push_back({TStep::TKind::Delay, {}, ms});
    return *this;
}

// Expands into ordinary Delay and Send steps: 5 bytes with a pieceSize of 2 give three pauses and
// pieces of 2, 2 and 1. An empty input adds no step, not even a pause.
THttpScript& THttpScript::Drip(std::string_view bytes, std::size_t pieceSize, int pauseMs) {
    if (pieceSize == 0) pieceSize = 1;
    for (std::size_t pos = 0; pos < bytes.size(); pos += pieceSize) {
        Delay(pauseMs);
        Send(bytes.substr(pos, pieceSize));
    }
    return *this;
}

THttpScript& THttpScript::Stall() {
    steps_.push_back({TStep::TKind::Stall, {}, 0});
    return *this;
}

THttpScript& THttpScript::Close() {
    steps_.push_back({TStep::TKind::Close, {}, 0});
    return *this;
}

// Walks from one CRLF to the next, starting at the one that ends the request line. For "GET /
// HTTP/1.1\r\nHost: a\r\n\r\n" the first is at 14, so the line starts at 16 and ends at 23; the
// next line would start and end at 25, which is the empty line, and the walk stops.
std::vector<std::string> THttpRequestRecord::HeaderLines() const {
    std::vector<std::string> lines;
    std::size_t pos = headerBlock.find("\r\n");
    while (pos != std::string::npos) {
        const std::size_t start = pos + 2;
        const std::size_t end = headerBlock.find("\r\n", start);
        if (end == std::string::npos || end == start) break;
        lines.push_back(headerBlock.substr(start, end - start));
        pos = end;
    }
    return lines;
}

// An absent header and one with an empty value both give an empty string; use HeaderLines() to
// tell them apart.
std::string THttpRequestRecord::Header(std::string_view name) const {
    for (const std::string& line : HeaderLines()) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && EqualsNoCase(HeaderName(line), name))
            return std::string(TrimBlanks(std::string_view(line).substr(colon + 1)));
    }
    return {};
}

// ---------------------------------------------------------------------------
// The server

struct THttpTestServer::TState {
    // Written by the constructor before the acceptor starts and not changed afterwards, so threads
    // read mode, the descriptors, port and ssl without the lock.
    TMode mode = TMode::Plain;
    int listenFd = -1;
    // The two ends of a pipe: Stop() writes a byte to wake the acceptor out of its poll.
    int wakeRead = -1;
    int wakeWrite = -1;
    int port = 0;
    SSL_CTX* ssl = nullptr;

    mutable std::mutex lock;
    // Signalled for each new request and by Stop(). It serves both WaitForRequestCount() and
    // Sleep(), so each wait has to test its own condition.
    mutable std::condition_variable changed;
    bool stopping = false;
    // Scripts are shared, never copied per request: an answer of megabytes
    // is built once and written from the same bytes every time.
    std::map<std::string, std::shared_ptr<const THttpScript>, std::less<>> scripts;
    // A target is in scripts or in handlers, not in both: Answer() and AnswerWith() each erase it
    // from the other map.
    std::map<std::string, THandler, std::less<>> handlers;
    THandler fallback;
    std::vector<THttpRequestRecord> records;
    // Counts accepted connections, including those that never send a request; the current value
    // also numbers the newest one.
    int connections = 0;

    // Each connection has a thread of its own for as long as it lives; a
    // thread whose connection has ended waits for the next one, so that a
    // server under many short connections does not make a thread for each.
    struct TConnection {
        int fd = -1;
        int number = 0;
    };
    struct TWorker {
        std::thread thread;
        int fd = -1;  // the connection served now; guarded by lock
    };
    // A list, because each worker thread keeps a pointer to its own element, which must stay in
    // place when others are added.
    std::list<TWorker> workers;        // guarded by lock
    std::deque<TConnection> accepted;  // not yet taken by a worker; guarded by lock
    // Raised and lowered by the worker itself, so one that was notified but has not run yet still
    // counts as idle.
    int idleWorkers = 0;               // guarded by lock
    std::condition_variable work;
    std::thread acceptor;

    // --- waiting, ended by Stop()

    // True when the full time passed, False when the server stops.
    bool Sleep(int ms) {
        std::unique_lock guard(lock);
        // wait_for returns the value of stopping, hence the negation. A wake-up for a new request
        // finds stopping false and goes on waiting for the rest of the time.
        return !changed.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    bool Stopping() const {
        std::lock_guard guard(lock);
        return stopping;
    }

    // --- one connection's I/O

    struct TIo {
        int fd = -1;
        SSL* ssl = nullptr;

        // Loops because one call may take only part of the bytes. An empty input succeeds without
        // a call; False means the connection cannot be used further.
        bool Write(std::string_view bytes) const {
            while (!bytes.empty()) {
                long n;
                if (ssl) {
                    // SSL_write takes its length as an int, so a large body goes out in pieces of
                    // at most 1 MiB.
                    n = SSL_write(ssl, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
                } else {
                    // The flag makes a write to a closed connection fail here instead of raising
                    // SIGPIPE. SSL_write has no such flag and relies on the signal being ignored,
                    // which the constructor sets.
                    n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                }
                if (n <= 0) return false;
                bytes.remove_prefix(static_cast<std::size_t>(n));
            }
            return true;
        }

        // Bytes read, 0 at the end or on an error.
        long Read(char* buffer, std::size_t size) const {
            if (ssl) {
                const int n = SSL_read(ssl, buffer, static_cast<int>(size));
                return n > 0 ? n : 0;
            }
            const long n = ::recv(fd, buffer, size, 0);
            return n > 0 ? n : 0;
        }
    };

    // The next request's header block (and any body it announces, skipped).
    bool ReadRequest(const TIo& io, std::string& pending, std::string& block) const {
        char buffer[16384];
        std::size_t end;
        // pending may already hold the next request, read together with the previous one, so it is
        // searched before anything is read from the socket.
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            if (pending.size() > kMaxHeaderBlock) return false;
            const long n = io.Read(buffer, sizeof buffer);
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        block = pending.substr(0, end + 4);
        pending.erase(0, end + 4);
        THttpRequestRecord probe;
        probe.headerBlock = block;
        const std::string length = probe.Header("Content-Length");
        // The body is measured by Content-Length alone; without that header, or with a value that
        // does not start with a number, nothing is skipped. The request is recorded only after
        // this body has arrived in full.
        std::size_t skip = length.empty() ? 0 : std::strtoul(length.c_str(), nullptr, 10);
        while (pending.size() < skip) {
            const long n = io.Read(buffer, sizeof buffer);
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        pending.erase(0, skip);
        return true;
    }

    // A fixed script wins, then the target's handler, then the fallback, then the 404. The shared
    // pointer keeps a script alive while it is being sent, even if Answer() replaces it meanwhile.
    std::shared_ptr<const THttpScript> ScriptFor(const THttpRequestRecord& request) const {
        THandler handler;
        {
            std::lock_guard guard(lock);
            if (auto it = scripts.find(request.target); it != scripts.end()) return it->second;
            if (auto it = handlers.find(request.target); it != handlers.end()) handler = it->second;
            else handler = fallback;
        }
        // The handler was copied and runs without the lock, so it may call the server's own
        // methods, such as RequestCount(), without a deadlock. The request it gets is already in
        // the records and is included in that count.
        if (handler) return std::make_shared<const THttpScript>(handler(request));
        return std::make_shared<const THttpScript>(THttpScript::Response(
            404, {"Content-Type: text/html"}, "<html><head><title>Not Found</title></head></html>"));
    }

    // Keeps the connection until the client closes it or the server stops.
    void Stall(const TIo& io) const {
        char buffer[4096];
        while (!Stopping()) {
            pollfd p{io.fd, POLLIN, 0};
            // Waits in slices of 50 ms so that a stop is noticed even when the client stays
            // silent. What the client sends is read and dropped.
            const int ready = ::poll(&p, 1, 50);
            if (ready < 0) return;
            if (ready == 0) continue;
            if (io.Read(buffer, sizeof buffer) <= 0) return;
        }
    }

    // FIN to the client (the end of a close-delimited body, or a cut), then
    // wait a little for its side to close, so that no unread byte turns the
    // close into a reset.
    void CloseGracefully(const TIo& io) const {
        // Tells the TLS client that the data ends here on purpose; the bytes still arriving are
        // only thrown away, so they are read below without decryption.
        if (io.ssl) SSL_shutdown(io.ssl);
        ::shutdown(io.fd, SHUT_WR);
        char buffer[4096];
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMs);
        while (!Stopping() && std::chrono::steady_clock::now() < until) {
            pollfd p{io.fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 50);
            if (ready < 0) return;
            if (ready == 0) continue;
            if (::recv(io.fd, buffer, sizeof buffer, 0) <= 0) return;
        }
    }

    // Runs the script; False when the connection is finished with.
    bool RunScript(const TIo& io, const THttpScript& script) {
        for (const THttpScript::TStep& step : script.Steps()) {
            switch (step.kind) {
                case THttpScript::TStep::TKind::Send:
                    if (!io.Write(step.bytes)) return false;
                    break;
                case THttpScript::TStep::TKind::Delay:
                    if (!Sleep(step.ms)) return false;
                    break;
                case THttpScript::TStep::TKind::Stall:
                    Stall(io);
                    return false;
                case THttpScript::TStep::TKind::Close:
                    CloseGracefully(io);
                    return false;
            }
        }
        // A persistent connection: the next request, or the client's close.
        return true;
    }

    // Handles one connection from handshake to end, but leaves closing the descriptor to Work(). A
    // failed handshake skips the loop, so the connection counts in ConnectionCount() but leaves no
    // request record.
    void Serve(int fd, int number) {
        TIo io;
        io.fd = fd;
        bool ok = true;
        if (mode == TMode::Tls) {
            io.ssl = SSL_new(ssl);
            ok = io.ssl && SSL_set_fd(io.ssl, io.fd) == 1 && SSL_accept(io.ssl) == 1;
        }
        std::string pending;
        while (ok) {
            THttpRequestRecord request;
            if (!ReadRequest(io, pending, request.headerBlock)) break;
            const std::size_t lineEnd = request.headerBlock.find("\r\n");
            const std::string_view line = std::string_view(request.headerBlock).substr(0, lineEnd);
            // For "GET /page HTTP/1.1" the blanks are at 3 and 9, so the target is the 5
            // characters from 4 on. Without a second blank it runs to the end of the line; without
            // a first one the whole line is the method and the target stays empty.
            const std::size_t first = line.find(' ');
            const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
            request.method = std::string(line.substr(0, first));
            if (first != std::string_view::npos)
                request.target = std::string(line.substr(first + 1, second == std::string_view::npos
                                                                        ? std::string_view::npos
                                                                        : second - first - 1));
            request.connection = number;
            request.tls = mode == TMode::Tls;
            {
                // Recorded before the answer is looked up and sent, so a client that has its
                // response can rely on the request being counted.
                std::lock_guard guard(lock);
                records.push_back(request);
            }
            changed.notify_all();
            ok = RunScript(io, *ScriptFor(request));
        }
        if (io.ssl) SSL_free(io.ssl);
    }

    // One kept thread: serves connections one after the other until the
    // server stops.
    void Work(TWorker* self) {
        std::unique_lock guard(lock);
        for (;;) {
            ++idleWorkers;
            work.wait(guard, [this] { return stopping || !accepted.empty(); });
            --idleWorkers;
            // Reached with an empty queue only when stopping. Connections still queued are taken
            // first, so each accepted descriptor gets closed.
            if (accepted.empty()) return;
            const TConnection c = accepted.front();
            accepted.pop_front();
            self->fd = c.fd;
            // Stop() shuts every connection down; one taken after that learns
            // it here.
            if (stopping) ::shutdown(c.fd, SHUT_RDWR);
            guard.unlock();
            Serve(c.fd, c.number);
            guard.lock();
            // Cleared under the lock before the close: the system may give the number to a new
            // descriptor at once, and Stop() must not shut that one down.
            self->fd = -1;
            ::close(c.fd);
        }
    }

    void AcceptLoop() {
        for (;;) {
            pollfd p[2] = {{listenFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
            if (::poll(p, 2, 500) < 0) continue;
            // The byte in the pipe is left unread; seeing it is what ends this loop, since a poll
            // that merely times out goes round again.
            if (p[1].revents & POLLIN) return;
            if (!(p[0].revents & POLLIN)) continue;
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            {
                std::lock_guard guard(lock);
                // A connection accepted after Stop() went through the workers is closed here, so
                // no worker is added once stopping is set.
                if (stopping) {
                    ::close(fd);
                    return;
                }
                accepted.push_back({fd, ++connections});
                // A new connection never waits for a busy one to end.
                if (static_cast<std::size_t>(idleWorkers) < accepted.size()) {
                    TWorker& w = workers.emplace_back();
                    w.thread = std::thread([this, &w] { Work(&w); });
                }
            }
            work.notify_one();
        }
    }

    // Must not be called from a handler: handlers run on worker threads, and a worker cannot join
    // itself. Records and counts stay readable afterwards.
    void Stop() {
        {
            std::lock_guard guard(lock);
            if (stopping) return;
            stopping = true;
            // Shutting the sockets down makes blocked reads and writes in the workers return, so
            // that the joins below can finish.
            for (TWorker& w : workers)
                if (w.fd >= 0) ::shutdown(w.fd, SHUT_RDWR);
        }
        changed.notify_all();
        work.notify_all();
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(wakeWrite, &byte, 1);
        // The acceptor goes first because it alone adds workers; after this join the list can be
        // walked without the lock.
        if (acceptor.joinable()) acceptor.join();
        // Connections accepted meanwhile are shut down by the worker that
        // takes them.
        for (TWorker& w : workers) w.thread.join();
        workers.clear();
    }

    // Also cleans up after a constructor that threw halfway, which is why unopened descriptors
    // start at -1. The threads must have ended by now, as they use these descriptors.
    ~TState() {
        if (listenFd >= 0) ::close(listenFd);
        if (wakeRead >= 0) ::close(wakeRead);
        if (wakeWrite >= 0) ::close(wakeWrite);
        if (ssl) SSL_CTX_free(ssl);
    }
};

THttpTestServer::THttpTestServer(TMode mode) : state_(std::make_shared<TState>()) {
    // A client that goes away while we write must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    TState& s = *state_;
    s.mode = mode;
    if (mode == TMode::Tls) {
        s.ssl = SSL_CTX_new(TLS_server_method());
        if (!s.ssl) throw std::runtime_error("THttpTestServer: SSL_CTX_new");
        UseSelfSignedCertificate(s.ssl);
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("THttpTestServer: pipe");
    s.wakeRead = pipeFds[0];
    s.wakeWrite = pipeFds[1];
    s.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which it was, so
    // servers in parallel test runs do not collide.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (s.listenFd < 0 || ::bind(s.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s.listenFd, 128) != 0 ||
        ::getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("THttpTestServer: cannot listen on 127.0.0.1");
    s.port = ntohs(address.sin_port);
    // Started last, when all it reads is in place and nothing after it can throw with the thread
    // running. The reference stays valid because the destructor joins the thread before the state
    // is released.
    s.acceptor = std::thread([&s] { s.AcceptLoop(); });
}

THttpTestServer::~THttpTestServer() { Stop(); }

int THttpTestServer::Port() const { return state_->port; }

std::string THttpTestServer::Origin() const {
    return std::string(state_->mode == TMode::Tls ? "https" : "http") + "://127.0.0.1:" +
           std::to_string(state_->port);
}

// Plain joining, so target has to bring its leading "/".
std::string THttpTestServer::Url(std::string_view target) const { return Origin() + std::string(target); }

void THttpTestServer::Answer(std::string target, THttpScript script) {
    auto shared = std::make_shared<const THttpScript>(std::move(script));
    std::lock_guard guard(state_->lock);
    // Without this an earlier handler would stay behind, unused, since scripts are looked up
    // first. The erase needs target before it is moved from on the next line.
    state_->handlers.erase(target);
    state_->scripts[std::move(target)] = std::move(shared);
}

void THttpTestServer::AnswerWith(std::string target, THandler handler) {
    std::lock_guard guard(state_->lock);
    // Needed for the new handler to take effect, because ScriptFor() would still find the old
    // script first.
    state_->scripts.erase(target);
    state_->handlers[std::move(target)] = std::move(handler);
}

void THttpTestServer::AnswerOthersWith(THandler handler) {
    std::lock_guard guard(state_->lock);
    state_->fallback = std::move(handler);
}

std::vector<THttpRequestRecord> THttpTestServer::Requests() const {
    std::lock_guard guard(state_->lock);
    return state_->records;
}

int THttpTestServer::RequestCount() const {
    std::lock_guard guard(state_->lock);
    return static_cast<int>(state_->records.size());
}

// Compares the whole target, query included: "/page" does not count a request for "/page?x=1".
int THttpTestServer::RequestCount(std::string_view target) const {
    std::lock_guard guard(state_->lock);
    int n = 0;
    for (const THttpRequestRecord& r : state_->records)
        if (r.target == target) ++n;
    return n;
}

int THttpTestServer::ConnectionCount() const {
    std::lock_guard guard(state_->lock);
    return state_->connections;
}

// Counts requests read, not answers finished: a script may still be sending when this returns
// True. Requests that came before the call count too, so n is a total since the start.
bool THttpTestServer::WaitForRequestCount(int n, int timeoutMs) const {
    std::unique_lock guard(state_->lock);
    return state_->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return static_cast<int>(state_->records.size()) >= n;
    });
}

void THttpTestServer::Stop() { state_->Stop(); }

// ---------------------------------------------------------------------------

TRefusedPort::TRefusedPort() {
    // Holding the bound socket keeps the system from handing the port to another program, while
    // the missing listen makes connection attempts fail.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("TRefusedPort: cannot bind on 127.0.0.1");
    port_ = ntohs(address.sin_port);
}

TRefusedPort::~TRefusedPort() {
    if (fd_ >= 0) ::close(fd_);
}

void InitHttpTestProcess() {
    // The static makes later calls do nothing, also when threads call at the same moment. Call
    // this before other threads start, since changing the environment while they read it is not
    // thread-safe.
    static const bool once = [] {
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY",
                                 "HTTPS_PROXY", "ALL_PROXY"})
            ::unsetenv(name);
        ::setenv("no_proxy", "*", 1);
        ::setenv("NO_PROXY", "*", 1);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)once;
}

}  // namespace bvtest
