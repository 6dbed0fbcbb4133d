#include "engine/http/my_win_inet.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/http/content_decoding.h"
#include "engine/http/cookie_jar.h"
#include "engine/http/response_headers.h"
#include "foundation/developer_log.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_tools.h"
#include "platform/inet_errors.h"
#include "platform/text_lines.h"

namespace {

constexpr int kBlockSize = 1024;
constexpr int kMaxRedirects = 20;

// Send errors that mean the server's certificate was refused.
constexpr std::uint32_t kCertErrors[] = {12045, 12057, 12038, 12037};

bool IsCertificateError(std::uint32_t error) {
    for (const std::uint32_t e : kCertErrors)
        if (e == error) return true;
    return false;
}

// "error> <step> (<number>): <reason>": which step failed and why.
std::string FailureLine(std::string_view step, std::uint32_t error) {
    std::string line = "error> ";
    line += step;
    line += " (" + std::to_string(error) + "): ";
    line += InetErrorText(error);
    return line;
}

// The end of a body read in place: the request lets go of the text, which
// keeps only the `total` bytes kept, at the latest when the request is left.
class TBodyCut {
public:
    TBodyCut(TInetRequest& request, std::string& content, const std::int32_t& total)
        : request_(request), content_(content), total_(total) {}
    ~TBodyCut() { Finish(); }
    TBodyCut(const TBodyCut&) = delete;
    TBodyCut& operator=(const TBodyCut&) = delete;

    void Finish() {
        if (finished_) return;
        finished_ = true;
        request_.SetBodyTarget(nullptr);
        if (content_.size() > static_cast<std::size_t>(total_)) content_.resize(static_cast<std::size_t>(total_));
    }

private:
    TInetRequest& request_;
    std::string& content_;
    const std::int32_t& total_;
    bool finished_ = false;
};

}  // namespace

bool IsGlobalOffline() { return false; }

TMyWinInet::TMyWinInet() = default;

TMyWinInet::~TMyWinInet() = default;

void TMyWinInet::Log(std::uint8_t level, std::string_view text) {
    if (OnLog) OnLog(*this, level, std::string(text));
}

bool TMyWinInet::AskAbortHandler() {
    bool abort = false;
    if (!OnCheckAbort) return false;
    try {
        OnCheckAbort(*this, abort);
    } catch (const std::exception& e) {
        DebugLogException(e, "TMyWinInet.OnCheckAbort");
        abort = false;
    } catch (...) {
        abort = false;
    }
    return abort;
}

bool TMyWinInet::PollAbort() {
    const bool abort = AskAbortHandler();
    if (abort) ErrorCode = 5;
    return abort;
}

bool TMyWinInet::CheckPoint(int n) {
    if (PollAbort() || Deadline.IsTimedOut()) {
        ErrorCode = 6;
        Log(3, "error> timeout #" + std::to_string(n));
        return true;
    }
    return false;
}

bool TMyWinInet::HandleOpenFails(TInetHandleKind kind) {
    return FailHandleOpen && FailHandleOpen(kind);
}

int TMyWinInet::TimeoutMs() const {
    // Below 1 second the deadline means 120 s, and so do the waits.
    return (Timeout < 1 ? 120 : Timeout) * 1000;
}

void TMyWinInet::CloseHandles() {
    try {
        if (std::shared_ptr<TInetRequest> h = hRequest.exchange(nullptr)) h->Close();
        if (std::shared_ptr<TInetConnection> h = hConnect.exchange(nullptr)) h->Close();
        if (std::shared_ptr<TInetSession> h = hSession.exchange(nullptr)) h->Close();
    } catch (const std::exception& e) {
        DebugLogException(e, "TMyWinInet.CloseHandles");
    } catch (...) {
    }
}

bool TMyWinInet::Get() {
    bool result = false;
    try {
        HandleFailed = false;
        StatusCode = 0;
        result = DoRequest(0);
        if (HandleFailed) {
            ErrorCode = 1;
            return false;
        }
        int n = 0;
        while (!Relocation.empty()) {
            Redirected = true;
            ++n;
            if (n > kMaxRedirects) {
                ErrorCode = 7;
                Log(1, FailureLine("redirect failed", kInetErrorRedirectFailed));
                return false;
            }
            if (PollAbort()) return result;
            Url = Relocation;
            result = DoRequest(0);
            if (HandleFailed) {
                ErrorCode = 1;
                return false;
            }
        }
    } catch (const std::exception& e) {
        DebugLogException(e, "TMyWinInet.Get");
    } catch (...) {
    }
    return result;
}

bool TMyWinInet::DoRequest(int /*pRequestType: 0, a GET whose body is read*/) {
    bool result = false;
    try {
        result = RunRequest();
    } catch (...) {
        // An event handler threw: the handles are closed all the same.
        CloseHandles();
        Log(0, "cmd> Close");
        throw;
    }
    CloseHandles();
    Log(0, "cmd> Close");
    return result;
}

bool TMyWinInet::RunRequest() {
    Content.clear();
    const RCrackUrl url = CrackUrl(Url);
    const bool secure = AsciiLowerCase(url.sScheme) == "https";
    ContentEncoding.clear();

    if (UserName.empty() && Password.empty() && (!url.sUser.empty() || !url.sPassword.empty())) {
        UserName = url.sUser;
        Password = url.sPassword;
    }

    Deadline.StartSeconds(Timeout);
    Relocation.clear();

    // 0: the scheme's default port.
    const int defaultPort = secure ? 443 : 0;

    Log(0, "cmd> Open (InternetOpen)");
    std::shared_ptr<TInetSession> session;
    if (!HandleOpenFails(TInetHandleKind::Session))
        session = TInetSession::Open(UserAgent, UsePreconfigProxy);
    if (!session) {
        HandleFailed = true;
        Log(0, "ZOV> exit (hSession=nil)");
        return false;
    }
    hSession.store(session);
    Log(0, "cmd> Open done");
    session->SetTimeoutMs(TimeoutMs());
    if (CheckPoint(1)) return false;

    Log(0, "cmd> Connect (InternetConnect) - " + Url);
    const int port = url.sPort.empty() ? defaultPort : DigitsToIntDef(url.sPort, defaultPort);
    std::shared_ptr<TInetConnection> connection;
    if (!HandleOpenFails(TInetHandleKind::Connection))
        connection = TInetConnection::Open(session, url.sHost, port, UserName, Password);
    if (!connection) {
        HandleFailed = true;
        Log(0, "ZOV> exit (hConnect=nil)");
        return false;
    }
    hConnect.store(connection);
    connection->SetTimeoutMs(TimeoutMs());
    if (PollAbort() || Deadline.IsTimedOut()) {
        ErrorCode = 6;
        Log(0, "ZOV> abort/timeout (InternetConnect)");
        return false;
    }
    Log(0, "cmd> Connect done");

    Log(0, "cmd> Open request (HttpOpenRequest)");
    std::shared_ptr<TInetRequest> request;
    if (!HandleOpenFails(TInetHandleKind::Request))
        request = TInetRequest::Open(connection, url.sPath, secure);
    if (!request) {
        HandleFailed = true;
        Log(0, "ZOV> exit (hRequest=nil)");
        return false;
    }
    hRequest.store(request);
    // The body arrives in Content itself: the bytes read are not copied
    // again. What has arrived but was not read is cut off on every way out,
    // so Content holds exactly the bytes read, as if copied block by block.
    request->SetBodyTarget(&Content);
    std::int32_t total = 0;
    TBodyCut cut(*request, Content, total);
    request->SetTimeoutMs(TimeoutMs());
    request->SetAbortPoll([this] { return AskAbortHandler(); });
    if (CheckPoint(3)) return false;
    Log(0, "cmd> Open request done");

    Log(0, "cmd> Set additional headers");
    request->AddHeader("upgrade-insecure-requests: 1");
    request->AddHeader("dnt: 1");
    request->AddHeader("user-agent: " + UserAgent);
    request->AddHeader("cache-control: max-age=0");
    request->AddHeader(
        "accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/"
        "*;q=0.8,application/signed-exchange;v=b3;q=0.9");
    request->AddHeader("sec-fetch-site: none");
    request->AddHeader("sec-fetch-mode: navigate");
    request->AddHeader("sec-fetch-user: ?1");
    request->AddHeader("sec-fetch-dest: document");
    request->AddHeader("accept-encoding: gzip, deflate, br");
    request->AddHeader("accept-language: " +
                       (AcceptLanguage.empty() ? std::string("en-US,en;q=0.9") : AcceptLanguage));

    if (!UseWinInetCookies && !Cookies.empty()) {
        Log(0, "cmd> set cookies");
        request->AddHeader("Cookie: " + BuildCookieHeader(Cookies));
    }
    if (CheckPoint(5)) return false;

    // The request handle may be closed by another thread from here on: every
    // call goes to our own reference, which fails once it was closed.
    Log(0, "cmd> Send GET request (HttpSendRequest)");
    std::uint32_t sendError = request->Send();
    if (sendError == 0) Log(0, "cmd> Send request done");
    if (CheckPoint(6)) return false;

    if (secure) {
        for (int retry = 0; retry < 2 && IsCertificateError(sendError); ++retry) {
            // Why the request goes once more.
            Log(1, FailureLine("send failed", sendError));
            Log(5, "cmd> Invalid certificate detected");
            request->IgnoreCertificateErrors();
            sendError = request->Send();
            Log(0, "cmd> Send request");
            if (CheckPoint(7)) return false;
        }
    }
    if (CheckPoint(8)) return false;

    if (sendError != 0) {
        // No connection, no answer or a certificate still refused: a failed
        // request stays failed, so there is nothing to wait for.
        Log(1, FailureLine("send failed", sendError));
        ResponseHeaders.clear();
        StatusCode = 0;
        ErrorCode = 3;
        return false;
    }

    // A request closed from another thread right after its send leaves no
    // headers: empty texts, status 0.
    const bool haveResponse = hRequest.load() != nullptr;
    const TParsedResponseHeaders parsed = ParseResponseHeaders(
        haveResponse ? request->RawResponseHeaders() : std::string(),
        haveResponse ? request->RawRequestHeaders() : std::string(),
        haveResponse ? request->StatusCodeText() : std::string(), Url, Cookies, UseWinInetCookies);
    ResponseHeaders = parsed.responseHeaders;
    Cookies = parsed.cookies;
    ContentEncoding = parsed.contentEncoding;
    Relocation = parsed.relocation;
    if (parsed.redirected) Redirected = true;
    StatusCode = parsed.statusCode;
    // CRLF between the report's lines; the report of a request without
    // headers starts with an empty line, which is logged too.
    if (OnLog)
        for (const std::string_view line : SplitLines(parsed.report, TLineEnds::CrLf, TEmptyLines::KeepTrailing))
            Log(0, line);
    if (CheckPoint(9)) return false;

    if (!Relocation.empty()) {
        Log(0, "ZOV> done (relocation available)");
        return false;
    }
    if (OnBeforeDocDownload) {
        bool bCancel = false;
        std::int32_t maxKB = MaxDownloadKB;
        OnBeforeDocDownload(*this, parsed.report, StatusCode, maxKB, bCancel);
        MaxDownloadKB = maxKB;
    }

    // A body of known length gets its room at once, so the part read is not
    // copied again each time the text grows; never more than can be kept.
    if (const std::int64_t length = request->ContentLength(); length > 0) {
        std::int64_t room = std::min<std::int64_t>(length, kMyWinInetTextBodyCap);
        if (MaxDownloadKB > 0)
            room = std::min<std::int64_t>(room, static_cast<std::int64_t>(MaxDownloadKB) * 1000 + kBlockSize);
        Content.reserve(static_cast<std::size_t>(room));
    }

    for (;;) {
        if (CheckPoint(10)) return false;
        std::uint32_t available = 0;
        // A failed query is not asked again: the layer's failures are final
        // (time-out, close, abort or a broken transfer), so a second query
        // would fail at once.
        if (!request->QueryDataAvailable(available)) {
            // The abort poll ended the wait (the handles are still ours): the
            // abort is noticed as at any check point inside a request, with
            // the same line wherever it came.
            if (request->LastError() == kInetErrorOperationCancelled && hRequest.load() != nullptr && CheckPoint(11))
                return false;
            Log(1, FailureLine("InternetQueryDataAvailable", request->LastError()));
            Log(1, "ZOV> done (InternetQueryDataAvailable)");
            ErrorCode = 3;
            return false;
        }
        if (available == 0) {
            Log(0, "ZOV> done (InternetQueryDataAvailable / BytesToRead = 0)");
            break;
        }
        std::uint32_t read = 0;
        // Never past the text cap, so the body stops exactly there.
        const auto blockSize = static_cast<std::uint32_t>(std::min(kBlockSize, kMyWinInetTextBodyCap - total));
        if (!request->ReadFile(nullptr, blockSize, read)) {
            Log(1, FailureLine("InternetReadFile", request->LastError()));
            Log(1, "ZOV> done (InternetReadFile)");
            ErrorCode = 3;
            return false;
        }
        if (read == 0) {
            Log(0, "ZOV> done (InternetReadFile / BytesToRead = 0)");
            break;
        }
        total += static_cast<std::int32_t>(read);
        if (CheckPoint(13)) {
            // The block was read but is not kept.
            total -= static_cast<std::int32_t>(read);
            return false;
        }
        BytesReceived += static_cast<std::int32_t>(read);
        if ((MaxDownloadKB > 0 &&
             static_cast<std::int64_t>(MaxDownloadKB) * 1000 < static_cast<std::int64_t>(BytesReceived)) ||
            total >= kMyWinInetTextBodyCap) {
            Log(0, "ZOV> done (max download size exceeded)");
            break;
        }
    }

    if (CheckPoint(14)) return false;
    Log(0, "cmd> Read file, total len=" + std::to_string(total));
    cut.Finish();

    if (MaxDownloadKB > 0) {
        const std::int64_t keep = static_cast<std::int64_t>(MaxDownloadKB) * 1000;
        if (static_cast<std::int64_t>(Content.size()) > keep)
            Content.resize(static_cast<std::size_t>(keep));
    } else if (const auto line = DecodeContentBody(ContentEncoding, Content, Url)) {
        Log(static_cast<std::uint8_t>(line->level), line->text);
    }
    return true;
}
