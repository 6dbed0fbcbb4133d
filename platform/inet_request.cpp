#include "platform/inet_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/inet_url.h"

namespace {

// Longest single wait inside curl before the handle's state is looked at again.
constexpr int kSliceMs = 100;
// Redirects the simple GET follows.
constexpr int kMaxRedirects = 20;
// Unread body bytes at which the layer stops taking more from curl: curl
// holds the next piece until the reader has emptied the buffer. Below it,
// every piece curl gives is kept, so a transfer is rarely paused (a pause
// and its resumption cost more than the copies of a whole piece).
constexpr std::size_t kBodyBufferLimit = 256 * 1024;

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint32_t MapCurlError(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return 0;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kInetErrorUnrecognizedScheme;
        case CURLE_URL_MALFORMAT:
            return kInetErrorInvalidUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kInetErrorNameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return kInetErrorCannotConnect;
        case CURLE_GOT_NOTHING:
            return kInetErrorInvalidServerResponse;
        case CURLE_OPERATION_TIMEDOUT:
            return kInetErrorTimeout;
        // A refused certificate, or no bundle of trusted certificates to check
        // it against (a system without one): either way the issuer is
        // unknown, and the caller's resend without checks applies.
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return kInetErrorInvalidCa;
        default:
            return kInetErrorConnectionAborted;
    }
}

// The digits of the status code in a status line "HTTP/1.1 200 OK".
std::string StatusDigits(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return {};
    std::string digits;
    for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        digits += line[i];
    return digits;
}

// A header line that takes the place of curl's own User-Agent line: its name
// in any case, then ':' or ';' (as curl tells one).
bool NamesUserAgent(std::string_view line) {
    constexpr std::string_view name = "user-agent";
    if (line.size() <= name.size() || (line[name.size()] != ':' && line[name.size()] != ';')) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = line[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != name[i]) return false;
    }
    return true;
}

// A multi handle that a request has finished with, kept for the next request
// on the same thread: making one costs a socket pair (for the wake-up of a
// closed wait) and several system calls, a good part of a short request.
// A multi handle keeps nothing between requests that could change one: the
// requests whose handle is kept forbid the reuse of their connection and
// cache no name.
class TSpareMulti {
public:
    TSpareMulti() = default;
    ~TSpareMulti() {
        if (multi_) curl_multi_cleanup(multi_);
    }
    TSpareMulti(const TSpareMulti&) = delete;
    TSpareMulti& operator=(const TSpareMulti&) = delete;

    CURLM* TakeOrMake() {
        if (CURLM* kept = std::exchange(multi_, nullptr)) return kept;
        return curl_multi_init();
    }
    // Keeps multi (which has no easy handle any more), or ends it when one
    // is kept already.
    void Give(CURLM* multi) {
        if (multi_ == nullptr)
            multi_ = multi;
        else
            curl_multi_cleanup(multi);
    }

private:
    CURLM* multi_ = nullptr;
};

TSpareMulti& SpareMulti() {
    thread_local TSpareMulti spare;
    return spare;
}

// The host curl would connect to for this URL; empty when it cannot parse it.
std::string CurlUrlHost(const std::string& url) {
    std::string host;
    if (CURLU* parsed = curl_url()) {
        char* part = nullptr;
        if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK && part)
            host = part;
        curl_free(part);
        curl_url_cleanup(parsed);
    }
    return host;
}

}  // namespace

struct TInetRequest::TImpl {
    std::shared_ptr<TInetSession> session;
    std::shared_ptr<TInetConnection> connection;  // null for a whole-URL request
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;  // escaped, as curl gets it
    bool followRedirects = false;
    bool hasCredentials = false;
    std::atomic<int> timeoutMs{kInetDefaultTimeoutMs};
    std::atomic<bool> closed{false};
    // Inside curl_multi_poll: only then does a close need to wake the wait.
    std::atomic<bool> waiting{false};
    std::function<bool()> abortPoll;

    // State of the current send.
    bool added = false;
    bool sent = false;
    bool done = false;
    CURLcode result = CURLE_OK;
    std::uint32_t failure = 0;
    std::uint32_t lastError = 0;
    std::string responseHeaders;
    bool headerBlockComplete = false;
    std::string statusText;
    std::string requestHeaders;
    bool requestBlockComplete = true;
    // Body bytes taken from curl; the reader's next byte is Buffer()[bodyPos].
    std::string body;
    // The caller's text that takes the body in place of `body`, if any.
    std::string* target = nullptr;
    std::size_t bodyPos = 0;
    bool paused = false;
    bool bodyStarted = false;

    ~TImpl() {
        if (multi && easy && added) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) {
            // A request with credentials may have kept its connection for a
            // handshake: its multi handle ends, and the connection with it.
            if (hasCredentials)
                curl_multi_cleanup(multi);
            else
                SpareMulti().Give(multi);
        }
        if (headers) curl_slist_free_all(headers);
    }

    bool IsClosed() const {
        if (closed.load()) return true;
        return connection ? connection->IsClosed() : session->IsClosed();
    }

    std::uint32_t Fail(std::uint32_t error) {
        failure = error;
        lastError = error;
        return error;
    }

    int Status() const {
        int status = 0;
        for (const char c : statusText) {
            status = status * 10 + (c - '0');
            if (status > 999) return 999;
        }
        return status;
    }

    // The final response's headers are complete: its body has started, the
    // transfer has ended, or its header block is done and curl will not send
    // the request again for credentials after a 401 or 407 challenge.
    bool HeadersReady() const {
        if (bodyStarted) return true;
        if (!headerBlockComplete) return false;
        const int status = Status();
        if (status < 200) return false;
        return !(hasCredentials && (status == 401 || status == 407));
    }

    std::string& Buffer() { return target ? *target : body; }
    const std::string& Buffer() const { return target ? *target : body; }

    bool BodyBuffered() const { return bodyPos < Buffer().size(); }

    // The Content-Length curl read from the response; -1 when it named none.
    std::int64_t DeclaredLength() const {
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
        return length;
    }

    void CollectDone() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                done = true;
                result = msg->data.result;
            }
        }
    }

    // Runs curl until ready() holds or the transfer has ended: 0. A close, an
    // abort, a wait longer than the time-out or a curl failure: the error.
    template <typename Ready>
    std::uint32_t Drive(Ready ready) {
        const std::int64_t start = NowMs();
        const int limit = timeoutMs.load();
        for (;;) {
            if (IsClosed()) return Fail(kInetErrorOperationCancelled);
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                return Fail(kInetErrorConnectionAborted);
            CollectDone();
            if (ready() || done) return 0;
            if (abortPoll && abortPoll()) return Fail(kInetErrorOperationCancelled);
            const std::int64_t elapsed = NowMs() - start;
            if (elapsed > limit) return Fail(kInetErrorTimeout);
            const auto wait = static_cast<int>(std::min<std::int64_t>(kSliceMs, limit - elapsed + 1));
            // Announced before the last look at the closed flag, so that a
            // Close either sees the wait and wakes it or is seen here.
            waiting.store(true);
            if (!IsClosed()) curl_multi_poll(multi, nullptr, 0, wait, nullptr);
            waiting.store(false);
        }
    }

    // After the transfer ended: a clean end of the body, or the failure.
    bool EndOfBody() {
        if (result == CURLE_OK) return true;
        // A body that the server cut short ends like the end of the body.
        if (headerBlockComplete && (result == CURLE_PARTIAL_FILE || result == CURLE_RECV_ERROR))
            return true;
        Fail(MapCurlError(result));
        return false;
    }

    // Body bytes buffered, or the end of the body reached: True.
    bool FillBody() {
        if (BodyBuffered()) return true;
        if (done) return EndOfBody();
        if (paused) {
            paused = false;
            // Hands the held piece to the write callback at once.
            curl_easy_pause(easy, CURLPAUSE_CONT);
            if (BodyBuffered()) return true;
        }
        if (Drive([this] { return BodyBuffered(); }) != 0) return false;
        if (BodyBuffered()) return true;
        return EndOfBody();
    }

    void ResetTransfer() {
        if (added) {
            curl_multi_remove_handle(multi, easy);
            added = false;
        }
        sent = false;
        done = false;
        result = CURLE_OK;
        failure = 0;
        responseHeaders.clear();
        headerBlockComplete = false;
        statusText.clear();
        requestHeaders.clear();
        requestBlockComplete = true;
        Buffer().clear();
        bodyPos = 0;
        paused = false;
        bodyStarted = false;
    }

    std::uint32_t StartTransfer(const std::string& target) {
        ResetTransfer();
        sent = true;
        if (!IsInetScheme(target)) return Fail(kInetErrorUnrecognizedScheme);
        // No name server is ever asked about the reserved "invalid" domain.
        const std::string host = CurlUrlHost(target);
        if (host.empty()) return Fail(kInetErrorInvalidUrl);
        if (IsReservedInvalidHost(host)) return Fail(kInetErrorNameNotResolved);
        const long connectMs = timeoutMs.load();
        if (curl_easy_setopt(easy, CURLOPT_URL, target.c_str()) != CURLE_OK ||
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs) != CURLE_OK ||
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers) != CURLE_OK)
            return Fail(kInetErrorInvalidUrl);
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) return Fail(kInetErrorIncorrectHandleState);
        added = true;
        return 0;
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<TImpl*>(user);
        const std::size_t length = size * count;
        const std::string_view line(data, length);
        if (line.substr(0, 5) == "HTTP/") {
            // A new response (after a 1xx or a credentials challenge): only
            // the last one is kept.
            self->responseHeaders.assign(line);
            self->headerBlockComplete = false;
            self->statusText = StatusDigits(line);
        } else if (!self->headerBlockComplete) {
            self->responseHeaders.append(line);
            if (line == "\r\n" || line == "\n") self->headerBlockComplete = true;
        }
        return length;
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<TImpl*>(user);
        std::string& body = self->Buffer();
        if (body.size() - self->bodyPos >= kBodyBufferLimit) {
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (!self->bodyStarted) {
            // All the room the buffer can need, at once: grown piece by
            // piece it would copy what it holds each time.
            const std::int64_t expected = self->DeclaredLength();
            std::size_t room = kBodyBufferLimit + CURL_MAX_WRITE_SIZE;
            if (expected >= 0 && static_cast<std::uint64_t>(expected) < room) room = static_cast<std::size_t>(expected);
            body.reserve(room);
        }
        body.append(data, size * count);
        self->bodyStarted = true;
        return size * count;
    }

    static int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
        if (type != CURLINFO_HEADER_OUT) return 0;
        auto* self = static_cast<TImpl*>(user);
        if (self->requestBlockComplete) self->requestHeaders.clear();
        self->requestHeaders.append(data, size);
        const std::string& h = self->requestHeaders;
        self->requestBlockComplete = h.size() >= 4 && h.compare(h.size() - 4, 4, "\r\n\r\n") == 0;
        return 0;
    }

    bool Configure(const std::string& agent, bool usePreconfigProxy, const std::string& userName,
                   const std::string& password) {
        multi = SpareMulti().TakeOrMake();
        easy = curl_easy_init();
        if (!multi || !easy) return false;
        bool ok = true;
        auto set = [&](CURLoption option, auto value) {
            ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
        };
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
        set(CURLOPT_HTTP_TRANSFER_DECODING, 1L);
        set(CURLOPT_PATH_AS_IS, 1L);
        set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        set(CURLOPT_USERAGENT, agent.c_str());
        set(CURLOPT_HEADERFUNCTION, &TImpl::OnHeader);
        set(CURLOPT_HEADERDATA, static_cast<void*>(this));
        set(CURLOPT_WRITEFUNCTION, &TImpl::OnBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(this));
        set(CURLOPT_DEBUGFUNCTION, &TImpl::OnDebug);
        set(CURLOPT_DEBUGDATA, static_cast<void*>(this));
        set(CURLOPT_VERBOSE, 1L);
        // An empty proxy text switches off the environment's proxies too.
        if (!usePreconfigProxy) set(CURLOPT_PROXY, "");
        if (!userName.empty() || !password.empty()) {
            hasCredentials = true;
            set(CURLOPT_USERNAME, userName.c_str());
            set(CURLOPT_PASSWORD, password.c_str());
            // Several methods allowed: curl asks without credentials first and
            // answers the server's challenge.
            set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
        } else {
            // Each request has a connection of its own, closed when it is
            // done, and looks its host name up anew, so that its multi handle
            // can serve the next request as a fresh one would. (With
            // credentials the connection stays for the answer to a challenge
            // that needs the same connection, and the multi handle ends.)
            set(CURLOPT_FORBID_REUSE, 1L);
            set(CURLOPT_DNS_CACHE_TIMEOUT, 0L);
        }
        return ok;
    }
};

TInetRequest::TInetRequest(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}

TInetRequest::~TInetRequest() = default;

std::shared_ptr<TInetRequest> TInetRequest::Open(std::shared_ptr<TInetConnection> connection,
                                                 std::string_view objectName, bool secure) {
    if (!connection) return nullptr;
    auto impl = std::make_unique<TImpl>();
    impl->session = connection->Session();
    impl->connection = connection;
    impl->timeoutMs.store(connection->TimeoutMs());
    std::string url = secure ? "https://" : "http://";
    url += connection->Host();
    if (connection->Port() > 0) url += ":" + std::to_string(connection->Port());
    url += "/";
    url += objectName;
    impl->url = InetEscapeUrl(url);
    if (!impl->Configure(impl->session->UserAgent(), impl->session->UsePreconfigProxy(),
                         connection->UserName(), connection->Password()))
        return nullptr;
    return std::shared_ptr<TInetRequest>(new TInetRequest(std::move(impl)));
}

std::shared_ptr<TInetRequest> TInetRequest::OpenUrl(std::shared_ptr<TInetSession> session,
                                                    std::string_view url) {
    if (!session) return nullptr;
    auto impl = std::make_unique<TImpl>();
    impl->session = std::move(session);
    impl->timeoutMs.store(impl->session->TimeoutMs());
    impl->url = InetEscapeUrl(url);
    impl->followRedirects = true;
    if (!impl->Configure(impl->session->UserAgent(), impl->session->UsePreconfigProxy(), {}, {}))
        return nullptr;
    return std::shared_ptr<TInetRequest>(new TInetRequest(std::move(impl)));
}

void TInetRequest::SetTimeoutMs(int ms) {
    impl_->timeoutMs.store(ms < 1 ? kInetDefaultTimeoutMs : ms);
}

int TInetRequest::TimeoutMs() const { return impl_->timeoutMs.load(); }

void TInetRequest::SetAbortPoll(std::function<bool()> poll) { impl_->abortPoll = std::move(poll); }

void TInetRequest::AddHeader(std::string_view line) {
    const std::string text(line);
    curl_slist* grown = curl_slist_append(impl_->headers, text.c_str());
    if (!grown) return;
    impl_->headers = grown;
    // curl would format its own line from the agent text only to drop it.
    if (NamesUserAgent(line)) curl_easy_setopt(impl_->easy, CURLOPT_USERAGENT, nullptr);
}

void TInetRequest::IgnoreCertificateErrors() {
    curl_easy_setopt(impl_->easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(impl_->easy, CURLOPT_SSL_VERIFYHOST, 0L);
}

void TInetRequest::SetCaFile(const std::string& path) { curl_easy_setopt(impl_->easy, CURLOPT_CAINFO, path.c_str()); }

std::uint32_t TInetRequest::Send() {
    TImpl& s = *impl_;
    if (s.IsClosed()) {
        s.ResetTransfer();
        s.sent = true;
        return s.Fail(kInetErrorOperationCancelled);
    }
    std::string target = s.url;
    for (int hops = 0;; ++hops) {
        if (const std::uint32_t error = s.StartTransfer(target)) return error;
        if (const std::uint32_t error = s.Drive([&s] { return s.HeadersReady(); })) return error;
        if (!s.headerBlockComplete || s.statusText.empty()) {
            // The transfer ended before any response came.
            const std::uint32_t error = MapCurlError(s.result);
            return s.Fail(error ? error : kInetErrorConnectionAborted);
        }
        const int status = s.Status();
        if (s.followRedirects && status >= 300 && status < 400 && hops < kMaxRedirects) {
            char* next = nullptr;
            if (curl_easy_getinfo(s.easy, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next &&
                *next && IsInetScheme(next)) {
                target = InetEscapeUrl(next);
                continue;
            }
        }
        s.lastError = 0;
        return 0;
    }
}

bool TInetRequest::QueryDataAvailable(std::uint32_t& bytes) {
    TImpl& s = *impl_;
    bytes = 0;
    if (!s.sent || s.failure) return false;
    if (s.IsClosed()) {
        s.Fail(kInetErrorOperationCancelled);
        return false;
    }
    if (!s.FillBody()) return false;
    bytes = static_cast<std::uint32_t>(s.Buffer().size() - s.bodyPos);
    return true;
}

bool TInetRequest::ReadFile(char* buffer, std::uint32_t size, std::uint32_t& bytesRead) {
    TImpl& s = *impl_;
    bytesRead = 0;
    if (!s.sent || s.failure) return false;
    if (s.IsClosed()) {
        s.Fail(kInetErrorOperationCancelled);
        return false;
    }
    if (!s.FillBody()) return false;
    const std::string& body = s.Buffer();
    const std::size_t n = std::min<std::size_t>({size, kInetReadBlockSize, body.size() - s.bodyPos});
    if (n > 0 && buffer != nullptr) std::memcpy(buffer, body.data() + s.bodyPos, n);
    s.bodyPos += n;
    // The own buffer starts again once emptied; a caller's text keeps all.
    if (s.target == nullptr && s.bodyPos == s.body.size()) {
        s.body.clear();
        s.bodyPos = 0;
    }
    bytesRead = static_cast<std::uint32_t>(n);
    return true;
}

void TInetRequest::SetBodyTarget(std::string* target) {
    TImpl& s = *impl_;
    if (s.target == target) return;
    // The bytes not read yet move along, so nothing is lost.
    std::string& from = s.Buffer();
    const std::size_t read = std::min(s.bodyPos, from.size());
    std::string rest = from.substr(read);
    // A caller's text keeps the bytes read; the own buffer has no more use.
    if (s.target != nullptr)
        from.resize(read);
    else
        from.clear();
    s.bodyPos = 0;
    s.target = target;
    std::string& to = s.Buffer();
    s.bodyPos = to.size();
    to += rest;
}

std::string TInetRequest::RawResponseHeaders() const { return impl_->responseHeaders; }

std::string TInetRequest::RawRequestHeaders() const { return impl_->requestHeaders; }

std::string TInetRequest::StatusCodeText() const { return impl_->statusText; }

std::int64_t TInetRequest::ContentLength() const { return impl_->statusText.empty() ? -1 : impl_->DeclaredLength(); }

std::uint32_t TInetRequest::LastError() const { return impl_->lastError; }

void TInetRequest::Close() {
    impl_->closed.store(true);
    // A request between two waits (or done with them) finds the flag itself.
    if (impl_->waiting.load()) curl_multi_wakeup(impl_->multi);
}

bool TInetRequest::IsClosed() const { return impl_->IsClosed(); }
