#include "foundation/http_get_simple.h"

#include <cstdint>
#include <memory>

#include "foundation/string_routines.h"
#include "platform/inet_request.h"
#include "platform/inet_session.h"

namespace {

// Connection set-up and the longest wait without data.
constexpr int kSimpleGetTimeoutMs = 60000;
constexpr std::uint32_t kBlockSize = 1024;
// No image is this large; a server that sends without end must not take all
// memory, so reading stops here and the GET has failed.
constexpr std::size_t kMaxBodyBytes = 32u * 1024 * 1024;

}  // namespace

bool HttpGetSimple(std::string_view url, std::string& body, bool /*noUI*/) {
    body.clear();
    try {
        const std::shared_ptr<TInetSession> session = TInetSession::Open(kHttpGetSimpleUserAgent);
        if (!session) return false;
        session->SetTimeoutMs(kSimpleGetTimeoutMs);
        const std::shared_ptr<TInetRequest> request = TInetRequest::OpenUrl(session, url);
        if (!request) return false;
        if (request->Send() != 0) return false;
        char block[kBlockSize];
        for (;;) {
            std::uint32_t read = 0;
            if (!request->ReadFile(block, kBlockSize, read)) return false;
            if (read == 0) break;
            if (body.size() + read > kMaxBodyBytes) {
                body.append(block, kMaxBodyBytes - body.size());
                return false;
            }
            body.append(block, read);
        }
        // A response without a readable status counts as 200.
        const std::int32_t status = DigitsToIntDef(request->StatusCodeText(), 200);
        return status >= 200 && status <= 399;
    } catch (...) {
        return false;
    }
}
