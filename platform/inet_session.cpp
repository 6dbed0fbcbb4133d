/*
 * Builds the shared session and connection handles; a connection copies its session's time-out
 * once, when built, so a later change on the session does not reach it.
 */
#include "platform/inet_session.h"

#include <utility>

std::shared_ptr<TInetSession> TInetSession::Open(std::string_view userAgent,
                                                 bool usePreconfigProxy) {
    return std::make_shared<TInetSession>(std::string(userAgent), usePreconfigProxy);
}

TInetSession::TInetSession(std::string userAgent, bool usePreconfigProxy)
    : userAgent_(std::move(userAgent)), usePreconfigProxy_(usePreconfigProxy) {}

// 0 or -5 is stored as 60000, while 1 stays 1.
void TInetSession::SetTimeoutMs(int ms) { timeoutMs_.store(ms < 1 ? kInetDefaultTimeoutMs : ms); }

std::shared_ptr<TInetConnection> TInetConnection::Open(std::shared_ptr<TInetSession> session,
                                                       std::string_view host, int port,
                                                       std::string_view userName,
                                                       std::string_view password) {
    // Must precede the construction, as the constructor dereferences the session.
    if (!session || host.empty()) return nullptr;
    return std::make_shared<TInetConnection>(std::move(session), std::string(host), port,
                                             std::string(userName), std::string(password));
}

// Members initialise in declaration order, so session_ is set before timeoutMs_ reads through it;
// the parameter session is null by then, having been moved from.
TInetConnection::TInetConnection(std::shared_ptr<TInetSession> session, std::string host,
                                 int port, std::string userName, std::string password)
    : session_(std::move(session)),
      host_(std::move(host)),
      port_(port),
      userName_(std::move(userName)),
      password_(std::move(password)),
      timeoutMs_(session_->TimeoutMs()) {}

void TInetConnection::SetTimeoutMs(int ms) {
    timeoutMs_.store(ms < 1 ? kInetDefaultTimeoutMs : ms);
}
