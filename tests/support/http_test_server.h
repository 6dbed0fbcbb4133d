#pragma once
// An in-process HTTP and HTTPS server for the tests: real sockets on
// 127.0.0.1 with an ephemeral port, one thread per connection (a thread whose
// connection has ended serves a later one), TCP_NODELAY.
// Each request target ("/path?query", exactly as the request line names it)
// is answered by a script of raw byte chunks with delays, so a test can send
// any header block, body framing or misbehaviour it likes. Every request is
// counted and recorded with its raw header block.
//
//   bvtest::THttpTestServer server;                       // plain HTTP
//   server.Answer("/page", bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, "<p>hi"));
//   server.Answer("/slow", bvtest::THttpScript().Delay(2000).Send(bvtest::HttpResponseBytes(200, {}, "late")));
//   server.Answer("/stall", bvtest::THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n").Stall());
//   ... fetch server.Url("/page") ...
//   EXPECT_EQ(server.RequestCount("/page"), 1);
//
// THttpTestServer(THttpTestServer::TMode::Tls) serves HTTPS with a
// self-signed certificate made when the server starts (for 127.0.0.1 and
// localhost), which no client trusts unless told to ignore certificate errors.
//
// Unscripted targets get a 404. Connections are persistent: after a script
// the server reads the next request on the same connection, until the client
// closes it (so the client, not the server, closes first and keeps the
// closed connection's port state). A script ends the connection itself with
// Close() or Stall(); a body whose end is the end of the connection (HTTP/1.0
// or no Content-Length) needs Close() as its last step. Stop() (also run by the destructor) ends every delay and stall
// at once, closes all connections and joins all threads.
//
// Host names ending in ".invalid" stand for DNS failures; tests never use any
// address other than the server's.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bvtest {

// "HTTP/1.1 <status> <reason>", the header lines, a Content-Length line
// (unless addContentLength is false or a header line already names
// Content-Length or Transfer-Encoding), the empty line and the body.
std::string HttpResponseBytes(int status, const std::vector<std::string>& headerLines,
                              std::string_view body, bool addContentLength = true);

// The body in chunked transfer coding, pieces of at most chunkSize bytes, with
// the final zero-length chunk. Pair it with "Transfer-Encoding: chunked".
std::string ChunkedBody(std::string_view body, std::size_t chunkSize);

// The script of one answer: steps run in order on the connection after the
// request's header block was read.
class THttpScript {
public:
    // A complete response (see HttpResponseBytes) sent at once.
    static THttpScript Response(int status, const std::vector<std::string>& headerLines,
                                std::string_view body);
    // A redirect with a Location header and a small body.
    static THttpScript Redirect(int status, std::string_view location,
                                const std::vector<std::string>& extraHeaderLines = {});

    // Writes the bytes.
    THttpScript& Send(std::string_view bytes);
    // Waits (ended early only by Stop()).
    THttpScript& Delay(int ms);
    // Writes the bytes in pieces of pieceSize, waiting pauseMs before each.
    THttpScript& Drip(std::string_view bytes, std::size_t pieceSize, int pauseMs);
    // Sends nothing more and keeps the connection open until the client
    // closes it or the server stops. Later steps are never reached.
    THttpScript& Stall();
    // Closes the connection at once (FIN), also in the middle of a body; the
    // rest of the script is skipped. Right after the request this is "accept
    // and close without an answer".
    THttpScript& Close();

    struct TStep {
        enum class TKind { Send, Delay, Stall, Close } kind = TKind::Send;
        std::string bytes;
        int ms = 0;
    };
    const std::vector<TStep>& Steps() const { return steps_; }

private:
    std::vector<TStep> steps_;
};

// One request as the server read it.
struct THttpRequestRecord {
    std::string method;       // "GET"
    std::string target;       // "/path?query" as sent
    std::string headerBlock;  // request line and header lines, up to and including the empty line
    int connection = 0;       // 1-based number of the connection it came on
    bool tls = false;

    // The header lines after the request line, without their CRLF.
    std::vector<std::string> HeaderLines() const;
    // The value of the first header of that name (ASCII case ignored), trimmed;
    // empty when there is none.
    std::string Header(std::string_view name) const;
};

class THttpTestServer {
public:
    enum class TMode { Plain, Tls };
    using THandler = std::function<THttpScript(const THttpRequestRecord&)>;

    // Listens at once; throws std::runtime_error when it cannot.
    explicit THttpTestServer(TMode mode = TMode::Plain);
    ~THttpTestServer();
    THttpTestServer(const THttpTestServer&) = delete;
    THttpTestServer& operator=(const THttpTestServer&) = delete;

    int Port() const;
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string Origin() const;
    // Origin() + target ("/page" gives "http://127.0.0.1:<port>/page").
    std::string Url(std::string_view target) const;

    // The script for one target; replaces an earlier one.
    void Answer(std::string target, THttpScript script);
    // A script made per request (for answers that depend on the request,
    // such as its cookies or its credentials).
    void AnswerWith(std::string target, THandler handler);
    // Answers every target that has no script of its own (default: 404).
    void AnswerOthersWith(THandler handler);

    std::vector<THttpRequestRecord> Requests() const;
    int RequestCount() const;
    int RequestCount(std::string_view target) const;
    int ConnectionCount() const;
    // Waits until at least n requests were read; False after timeoutMs.
    bool WaitForRequestCount(int n, int timeoutMs) const;

    void Stop();

    struct TState;

private:
    std::shared_ptr<TState> state_;
};

// A TCP port on 127.0.0.1 that refuses connections for as long as the object
// lives (bound, never listening).
class TRefusedPort {
public:
    TRefusedPort();
    ~TRefusedPort();
    TRefusedPort(const TRefusedPort&) = delete;
    TRefusedPort& operator=(const TRefusedPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Start-up for test programs that make HTTP requests: curl_global_init, and no
// proxy from the environment (tests only ever talk to 127.0.0.1).
void InitHttpTestProcess();

}  // namespace bvtest
