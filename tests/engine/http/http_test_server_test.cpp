// The loopback test server itself, as every HTTP test relies on it: a
// connection is served while earlier ones stall, whether its thread is new or
// one kept from a connection that has ended; a script is answered the same
// every time; Stop() ends stalled and freshly accepted connections at once.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/http_test_server.h"

namespace {

// A raw client connection with a 5 s receive limit, so that a server that
// never answers fails the test instead of hanging it.
class TRawConnection {
public:
    explicit TRawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval limit{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TRawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    TRawConnection(const TRawConnection&) = delete;
    TRawConnection& operator=(const TRawConnection&) = delete;

    bool Connected() const { return connected_; }

    void Get(std::string_view target) {
        const std::string request = "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ASSERT_EQ(::send(fd_, request.data(), request.size(), MSG_NOSIGNAL), static_cast<long>(request.size()));
    }

    // Reads until the received bytes hold `size` bytes (or the connection
    // ends or the limit passes); everything read so far.
    std::string ReadAtLeast(std::size_t size) {
        char buffer[4096];
        while (received_.size() < size) {
            const long n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received_.append(buffer, static_cast<std::size_t>(n));
        }
        return received_;
    }

    // 0 when the server closed the connection, -1 on the receive limit.
    long ReadEnd() {
        char buffer[4096];
        long n;
        while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) received_.append(buffer, static_cast<std::size_t>(n));
        return n;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

const std::string kPageBytes = bvtest::HttpResponseBytes(200, {"Content-Type: text/plain"}, "page body");

class HttpTestServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Answer("/page", bvtest::THttpScript::Response(200, {"Content-Type: text/plain"}, "page body"));
        server.Answer("/stall", bvtest::THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n").Stall());
    }

    // One GET of /page on a new connection, answered in full.
    void ExpectPageOnNewConnection() {
        TRawConnection c(server.Port());
        ASSERT_TRUE(c.Connected());
        c.Get("/page");
        EXPECT_EQ(c.ReadAtLeast(kPageBytes.size()), kPageBytes);
    }

    bvtest::THttpTestServer server;
};

TEST_F(HttpTestServerTest, ServesNewConnectionsWhileEarlierOnesStall) {
    // Connections that ended leave their threads behind; stalled ones keep
    // theirs. Each new connection must still be answered at once.
    ExpectPageOnNewConnection();
    ExpectPageOnNewConnection();
    ASSERT_TRUE(server.WaitForRequestCount(2, 5000));

    TRawConnection stalled1(server.Port());
    stalled1.Get("/stall");
    ASSERT_TRUE(server.WaitForRequestCount(3, 5000));
    TRawConnection stalled2(server.Port());
    stalled2.Get("/stall");
    ASSERT_TRUE(server.WaitForRequestCount(4, 5000));
    TRawConnection stalled3(server.Port());
    stalled3.Get("/stall");
    ASSERT_TRUE(server.WaitForRequestCount(5, 5000));

    for (int i = 0; i < 3; ++i) ExpectPageOnNewConnection();
    EXPECT_EQ(server.RequestCount("/page"), 5);
    EXPECT_EQ(server.RequestCount("/stall"), 3);
    EXPECT_EQ(server.ConnectionCount(), 8);

    // Every request names the connection it came on, numbered in accept order.
    const std::vector<bvtest::THttpRequestRecord> records = server.Requests();
    ASSERT_EQ(records.size(), 8u);
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].connection, static_cast<int>(i) + 1);
}

TEST_F(HttpTestServerTest, AnswersTheSameScriptAgainAndAgainOnOneConnection) {
    TRawConnection c(server.Port());
    ASSERT_TRUE(c.Connected());
    std::string expected;
    for (int i = 0; i < 3; ++i) {
        c.Get("/page");
        expected += kPageBytes;
        EXPECT_EQ(c.ReadAtLeast(expected.size()), expected);
    }
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(HttpTestServerTest, StopEndsStalledAndIdleConnections) {
    ExpectPageOnNewConnection();
    TRawConnection stalled(server.Port());
    stalled.Get("/stall");
    TRawConnection silent(server.Port());  // accepted, no request yet
    ASSERT_TRUE(silent.Connected());
    ASSERT_TRUE(server.WaitForRequestCount(2, 5000));
    // The server has taken the silent connection in once it counts it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.ConnectionCount() < 3 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(server.ConnectionCount(), 3);

    server.Stop();
    // Both connections are closed by the server, not left to the limit.
    EXPECT_EQ(stalled.ReadEnd(), 0);
    EXPECT_EQ(silent.ReadEnd(), 0);
    // A stopped server stays stopped.
    server.Stop();
}

}  // namespace
