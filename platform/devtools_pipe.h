#pragma once
// A headless Chromium driven over its DevTools pipe: the browser is our own
// child, started with --remote-debugging-pipe; it reads commands on its fd 3
// and writes replies and events on its fd 4, each message one JSON object
// ended by a NUL byte. Everything runs on the thread that owns the object
// (the main thread): a socket notifier reads the pipe, so replies and events
// arrive inside the owner's event loop and inside its waits that process
// events.

#include <sys/types.h>
#include <sys/un.h>

#include <QJsonObject>
#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;

// The longest path the browser makes below its temporary folder (TMPDIR):
// the socket of its single-instance guard, in a folder of its own.
inline constexpr std::string_view kBrowserLongestTempPath = "/org.chromium.Chromium.XXXXXX/SingletonSocket";
// The longest temporary folder the browser can start in: a socket's path
// holds at most 107 bytes, and the browser aborts at its start when the
// path of its guard's socket does not fit.
inline constexpr std::size_t kBrowserTempFolderMax = sizeof(sockaddr_un::sun_path) - 1 - kBrowserLongestTempPath.size();

class TDevToolsPipe : public QObject {
    Q_OBJECT

public:
    // Every message read, in order: replies carry "id", events "method".
    using TMessageHandler = std::function<void(const QJsonObject& message)>;
    // The browser ended or closed its end of the pipe; the text says why.
    using TClosedHandler = std::function<void(const std::string& reason)>;

    explicit TDevToolsPipe(QObject* parent = nullptr);
    // Closes the browser (Close).
    ~TDevToolsPipe() override;
    TDevToolsPipe(const TDevToolsPipe&) = delete;
    TDevToolsPipe& operator=(const TDevToolsPipe&) = delete;

    // Starts `program` (a bare name is looked up on PATH) headless on
    // about:blank with the browser data in `userDataDir`, plus `extraArgs`,
    // and with the environment of BrowserEnvironment. False with the reason
    // in `error` when it could not be started. The browser dies with this
    // process (parent-death signal).
    bool Start(const std::string& program, const std::string& userDataDir, std::string& error,
               const std::vector<std::string>& extraArgs = {});
    // The browser runs and its pipe is open.
    bool IsOpen() const { return writeFd_ >= 0 && readFd_ >= 0; }
    pid_t Pid() const { return pid_; }

    // Sends a command and returns its id (0 when the pipe is closed, also
    // when it closed on this write). A non-empty session sends it to that
    // attached target.
    int Send(const QString& method, const QJsonObject& params = {}, const QString& sessionId = {});

    // Asks the browser to close (Browser.close), closes the pipe and reaps
    // the browser, killing it when it has not ended within `graceMs`.
    void Close(int graceMs = 2000);

    void SetOnMessage(TMessageHandler handler) { onMessage_ = std::move(handler); }
    void SetOnClosed(TClosedHandler handler) { onClosed_ = std::move(handler); }
    // Test seam: sees every message before it is handled. What it throws
    // leaves the event handler like any other exception of the program.
    void SetObserver(TMessageHandler observer) { observer_ = std::move(observer); }

    // The command line of a start, without the program: the fixed switches,
    // --no-sandbox when running as root, the data folder, `extraArgs`, and
    // about:blank last.
    static std::vector<std::string> BrowserArguments(const std::string& userDataDir,
                                                     const std::vector<std::string>& extraArgs = {});
    // The variables ("NAME=value") the browser gets over the inherited
    // ones: a home, config, cache and data folder of its own inside
    // `userDataDir`, so that nothing it writes lands in the user's folders
    // or is shared with another browser.
    static std::vector<std::string> BrowserEnvironment(const std::string& userDataDir);

private:
    class TNotifier;

    void ReadAvailable();
    void FlushOutput();
    void Dispatch();
    // The end (NUL) of the first message not yet handled, npos while it has
    // not arrived whole.
    std::size_t NextMessageEnd();
    void PipeClosed(const std::string& reason);
    // Waits up to graceMs for the child to end, then kills it; reaps it.
    void Reap(int graceMs);
    std::string EndDescription();

    pid_t pid_ = 0;
    int exitStatus_ = -1;
    int readFd_ = -1;
    int writeFd_ = -1;
    std::unique_ptr<TNotifier> readNotifier_;
    std::unique_ptr<TNotifier> writeNotifier_;
    std::string input_;
    // Where the first message not yet handled begins in input_: handled
    // messages are dropped in bulk, so that a read of many small messages
    // costs time in its length only.
    std::size_t inputStart_ = 0;
    // Where the search for the next message's end goes on: the bytes before
    // it were searched already, so that one message that comes in many reads
    // costs time in its length only.
    std::size_t searchFrom_ = 0;
    std::string output_;
    int nextId_ = 0;
    bool dispatching_ = false;
    bool closedReported_ = false;
    TMessageHandler onMessage_;
    TClosedHandler onClosed_;
    TMessageHandler observer_;
};
