/*
 * Passes pairs of signed 64-bit numbers between processes of one machine as short text datagrams
 * over an abstract Unix socket. The receiver calls Open and then polls TakeCommand, which checks
 * the sender's user id before ParseTraceCommand reads the bytes. SendTraceCommand writes the same
 * text from a socket that lives for one call. Both ends build their address with MakeAddress, so
 * the bytes match.
 */
#include "diagnostics/trace_command_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace {

// The address of an abstract name: a leading NUL, then the name's bytes.
bool MakeAddress(const std::string& name, sockaddr_un& addr, socklen_t& length) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // One byte goes to the leading NUL that the memset left: with Linux's 108-byte sun_path, names
    // of 1 to 107 bytes fit.
    if (name.empty() || name.size() + 1 > sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    // Every byte within the length belongs to an abstract name, trailing NULs too, so only the
    // used bytes count: 2 + 1 + 5 = 8 for a five-byte name.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

bool ParseNumber(std::string_view s, std::int64_t& value) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Text left over ("12x") or a value beyond 64 bits fails; a leading "-" is accepted, a "+" is
    // not.
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::string TraceCommandSocketName(std::uint32_t threadId) { return "com.tollav.mytrace." + std::to_string(threadId); }

std::optional<TTraceCommand> ParseTraceCommand(std::string_view payload) {
    // Tolerate a line end or blanks around the two numbers.
    while (!payload.empty() && static_cast<unsigned char>(payload.back()) <= ' ') payload.remove_suffix(1);
    while (!payload.empty() && payload.front() == ' ') payload.remove_prefix(1);
    // " 7 -3\n" is trimmed to "7 -3", split at index 1, and gives wparam 7 and lparam -3.
    const std::size_t blank = payload.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    std::string_view second = payload.substr(blank + 1);
    while (!second.empty() && second.front() == ' ') second.remove_prefix(1);
    TTraceCommand command;
    if (!ParseNumber(payload.substr(0, blank), command.wparam) || !ParseNumber(second, command.lparam))
        return std::nullopt;
    return command;
}

TTraceCommandSocket::~TTraceCommandSocket() { Close(); }

bool TTraceCommandSocket::Open(const std::string& name) {
    Close();
    sockaddr_un addr{};
    socklen_t length = 0;
    if (!MakeAddress(name, addr, length)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const int on = 1;
    // Credentials are switched on before the bind, because datagrams can arrive as soon as the
    // name exists.
    if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    name_ = name;
    return true;
}

void TTraceCommandSocket::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    name_.clear();
}

std::optional<TTraceCommand> TTraceCommandSocket::TakeCommand() {
    if (fd_ < 0) return std::nullopt;
    char buffer[128];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec io{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = ::recvmsg(fd_, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    // An empty queue ends here as well (EAGAIN). A cut datagram is no command: two numbers of at
    // most 20 characters and a blank need 41 of the 128 bytes.
    if (n < 0 || (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return std::nullopt;

    bool ownUser = false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
            c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
            ucred cred{};
            std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
            ownUser = cred.uid == ::getuid();
        }
    }
    // Without a credentials message ownUser stays false, so the datagram is dropped.
    if (!ownUser) return std::nullopt;
    return ParseTraceCommand(std::string_view(buffer, static_cast<std::size_t>(n)));
}

bool SendTraceCommand(const std::string& name, std::int64_t wparam, std::int64_t lparam) {
    sockaddr_un addr{};
    socklen_t length = 0;
    if (!MakeAddress(name, addr, length)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const std::string payload = std::to_string(wparam) + " " + std::to_string(lparam);
    const ssize_t n = ::sendto(fd, payload.data(), payload.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&addr), length);
    ::close(fd);
    return n == static_cast<ssize_t>(payload.size());
}
