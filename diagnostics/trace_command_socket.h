#pragma once
// The trace thread's command socket: an abstract Unix datagram socket named
// "com.tollav.mytrace." + the trace thread's id. A datagram holds the ASCII
// text "wparam lparam" (two decimal numbers). Datagrams from other users
// are dropped (the sender's credentials come with SO_PASSCRED).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TTraceCommand {
    std::int64_t wparam = 0;
    std::int64_t lparam = 0;
};

// "com.tollav.mytrace." + id in decimal.
std::string TraceCommandSocketName(std::uint32_t threadId);
// Reads "wparam lparam"; none for any other text.
std::optional<TTraceCommand> ParseTraceCommand(std::string_view payload);

class TTraceCommandSocket {
public:
    TTraceCommandSocket() = default;
    ~TTraceCommandSocket();
    TTraceCommandSocket(const TTraceCommandSocket&) = delete;
    TTraceCommandSocket& operator=(const TTraceCommandSocket&) = delete;

    // Binds the abstract name; false when it cannot.
    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Name() const { return name_; }
    // Takes at most one waiting datagram without blocking. Datagrams from
    // other users and malformed ones are taken and dropped (none returned).
    std::optional<TTraceCommand> TakeCommand();

private:
    int fd_ = -1;
    std::string name_;
};

// Sends "wparam lparam" to the named socket (what a developer tool does);
// true when the datagram was sent.
bool SendTraceCommand(const std::string& name, std::int64_t wparam, std::int64_t lparam);
