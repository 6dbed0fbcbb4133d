#include "platform/devtools_pipe.h"

#include <QEvent>
#include <QJsonDocument>
#include <QMetaObject>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/processes.h"

namespace {

// How long a closed pipe may wait for its child's exit status.
constexpr int kEndStatusWaitMs = 500;

void SleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The two ends of a pipe, closed with the object unless taken.
struct TPipeFds {
    int fd[2] = {-1, -1};
    ~TPipeFds() {
        CloseFd(fd[0]);
        CloseFd(fd[1]);
    }
    bool Open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    int Take(int i) { return std::exchange(fd[i], -1); }
};

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

// The pipe's notifier: its activation is handled right in event(), so that
// what a message handler throws passes through no signal machinery on its
// way to the application's notify().
class TDevToolsPipe::TNotifier : public QSocketNotifier {
public:
    TNotifier(int fd, QSocketNotifier::Type type, std::function<void()> onActive)
        : QSocketNotifier(fd, type), onActive_(std::move(onActive)) {}

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::SockAct) {
            onActive_();
            return true;
        }
        return QSocketNotifier::event(e);
    }

private:
    std::function<void()> onActive_;
};

TDevToolsPipe::TDevToolsPipe(QObject* parent) : QObject(parent) {}

TDevToolsPipe::~TDevToolsPipe() { Close(); }

std::vector<std::string> TDevToolsPipe::BrowserArguments(const std::string& userDataDir,
                                                         const std::vector<std::string>& extraArgs) {
    std::vector<std::string> args = {"--headless", "--remote-debugging-pipe", "--mute-audio", "--no-first-run",
                                     "--no-default-browser-check", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync", "--no-pings",
                                     "--disable-domain-reliability",
                                     // No window of the browser is ever shown: the popups of its
                                     // address bar and the pages it preloads for its own toolbar
                                     // would only cost a renderer at every start.
                                     "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup,PreloadTopChromeWebUI",
                                     // Its cookies are kept under a fixed key rather than one from
                                     // the desktop's keyring: a profile that lives for one page asks
                                     // no keyring service (nor the user to unlock one).
                                     "--password-store=basic"};
    // The sandbox refuses to run as root.
    if (::geteuid() == 0) args.emplace_back("--no-sandbox");
    args.push_back("--user-data-dir=" + userDataDir);
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    args.emplace_back("about:blank");
    return args;
}

std::vector<std::string> TDevToolsPipe::BrowserEnvironment(const std::string& userDataDir) {
    // Whatever its data folder, the browser keeps its crash database in its
    // config folder, and the switch that would do without one stops pages
    // from loading as well: with the user's folders, every browser of every
    // job would write there (the libraries it uses add their caches) and
    // share one database.
    const std::string home = userDataDir + "/home";
    return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
            "XDG_DATA_HOME=" + home + "/.local/share", "XDG_STATE_HOME=" + home + "/.local/state"};
}

bool TDevToolsPipe::Start(const std::string& program, const std::string& userDataDir, std::string& error,
                          const std::vector<std::string>& extraArgs) {
    error.clear();
    if (pid_ != 0) {
        error = "The browser has already been started.";
        return false;
    }
    std::vector<std::string> args = BrowserArguments(userDataDir, extraArgs);
    args.insert(args.begin(), program);
    // Everything the child needs is made before the fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = EnvironmentWith(BrowserEnvironment(userDataDir));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    TPipeFds toBrowser, fromBrowser, execStatus;
    if (!toBrowser.Open() || !fromBrowser.Open() || !execStatus.Open()) {
        error = std::string("No pipe for the browser: ") + std::strerror(errno);
        return false;
    }
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const long maxFd = ::sysconf(_SC_OPEN_MAX);

    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("The browser could not be started: ") + std::strerror(errno);
        if (devNull >= 0) ::close(devNull);
        return false;
    }
    if (pid == 0) {
        // The browser goes when we go, however we end.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        // The pipe ends may sit on 3 or 4 already: move them out of the way
        // first, then onto the numbers the browser expects.
        const int reads = ::fcntl(toBrowser.fd[0], F_DUPFD_CLOEXEC, 10);
        const int writes = ::fcntl(fromBrowser.fd[1], F_DUPFD_CLOEXEC, 10);
        if (reads < 0 || writes < 0 || ::dup2(reads, 3) < 0 || ::dup2(writes, 4) < 0) {
            const int e = errno;
            [[maybe_unused]] auto n = ::write(execStatus.fd[1], &e, sizeof e);
            ::_exit(127);
        }
        // Nothing else of ours reaches the browser (the status pipe closes
        // at the exec as well, as it should). One call where the kernel has
        // it; else one per descriptor number up to the limit, which can be
        // a million and then costs a second.
        if (::close_range(5, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            for (long fd = 5; fd < maxFd; ++fd) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        }
        ::execvpe(argv[0], argv.data(), envp.data());
        const int e = errno;
        [[maybe_unused]] auto n = ::write(execStatus.fd[1], &e, sizeof e);
        ::_exit(127);
    }
    if (devNull >= 0) ::close(devNull);
    CloseFd(toBrowser.fd[0]);
    CloseFd(fromBrowser.fd[1]);
    CloseFd(execStatus.fd[1]);
    // The status pipe closes unread at a successful exec.
    int execErrno = 0;
    ssize_t got;
    while ((got = ::read(execStatus.fd[0], &execErrno, sizeof execErrno)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (execErrno == ENOENT)
            error = "The browser program \"" + program + "\" was not found on PATH.";
        else
            error = "The browser program \"" + program + "\" could not be started: " + std::strerror(execErrno);
        return false;
    }

    pid_ = pid;
    exitStatus_ = -1;
    closedReported_ = false;
    input_.clear();
    inputStart_ = 0;
    searchFrom_ = 0;
    output_.clear();
    writeFd_ = toBrowser.Take(1);
    readFd_ = fromBrowser.Take(0);
    SetNonBlocking(writeFd_);
    SetNonBlocking(readFd_);
    readNotifier_ = std::make_unique<TNotifier>(readFd_, QSocketNotifier::Read, [this] { ReadAvailable(); });
    writeNotifier_ = std::make_unique<TNotifier>(writeFd_, QSocketNotifier::Write, [this] { FlushOutput(); });
    writeNotifier_->setEnabled(false);
    return true;
}

int TDevToolsPipe::Send(const QString& method, const QJsonObject& params, const QString& sessionId) {
    if (!IsOpen()) return 0;
    QJsonObject message;
    message["id"] = ++nextId_;
    message["method"] = method;
    message["params"] = params;
    if (!sessionId.isEmpty()) message["sessionId"] = sessionId;
    output_ += QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString();
    output_ += '\0';
    FlushOutput();
    // A write that found the browser gone sent nothing that could be answered.
    return IsOpen() ? nextId_ : 0;
}

void TDevToolsPipe::FlushOutput() {
    while (!output_.empty() && writeFd_ >= 0) {
        const ssize_t n = ::write(writeFd_, output_.data(), output_.size());
        if (n > 0) {
            output_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The rest goes when the browser has read some.
            if (writeNotifier_) writeNotifier_->setEnabled(true);
            return;
        }
        PipeClosed(EndDescription());
        return;
    }
    if (writeNotifier_) writeNotifier_->setEnabled(false);
}

void TDevToolsPipe::ReadAvailable() {
    if (readFd_ < 0) return;
    bool ended = false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(readFd_, buffer, sizeof buffer);
        if (n > 0) {
            input_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        ended = true;
        break;
    }
    if (ended && readNotifier_) readNotifier_->setEnabled(false);
    Dispatch();
    if (ended) PipeClosed(EndDescription());
}

void TDevToolsPipe::Dispatch() {
    // When a handler throws, the messages still waiting are handled from the
    // event loop afterwards, in order.
    struct TResume {
        TDevToolsPipe* pipe;
        int uncaught = std::uncaught_exceptions();
        ~TResume() {
            if (std::uncaught_exceptions() > uncaught && pipe->NextMessageEnd() != std::string::npos)
                QMetaObject::invokeMethod(pipe, [p = pipe] { p->Dispatch(); }, Qt::QueuedConnection);
        }
    } resume{this};
    // The position lives in the object, not here: a handler may wait inside
    // the event loop, which reads and dispatches further messages, or close
    // the pipe.
    std::size_t end;
    while ((end = NextMessageEnd()) != std::string::npos) {
        const QByteArray text(input_.data() + inputStart_, static_cast<qsizetype>(end - inputStart_));
        inputStart_ = searchFrom_ = end + 1;
        // Dropping the handled part once it is at least half the buffer
        // moves each byte a bounded number of times.
        if (inputStart_ * 2 >= input_.size()) {
            input_.erase(0, inputStart_);
            inputStart_ = searchFrom_ = 0;
        }
        const QJsonObject message = QJsonDocument::fromJson(text).object();
        if (message.isEmpty()) continue;
        if (observer_) observer_(message);
        if (onMessage_) onMessage_(message);
    }
}

std::size_t TDevToolsPipe::NextMessageEnd() {
    const std::size_t end = input_.find('\0', std::max(inputStart_, searchFrom_));
    if (end == std::string::npos) searchFrom_ = input_.size();
    return end;
}

std::string TDevToolsPipe::EndDescription() {
    if (pid_ != 0 && exitStatus_ < 0) {
        // A browser that closed its pipe is usually on its way out.
        for (int waited = 0; waited <= kEndStatusWaitMs; waited += 10) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exitStatus_ = status;
                break;
            }
            if (r < 0 && errno != EINTR) break;
            SleepMs(10);
        }
    }
    if (exitStatus_ < 0) return "The browser closed its DevTools pipe.";
    if (WIFEXITED(exitStatus_))
        return "The browser ended with exit code " + std::to_string(WEXITSTATUS(exitStatus_)) + ".";
    if (WIFSIGNALED(exitStatus_))
        return "The browser ended by signal " + std::to_string(WTERMSIG(exitStatus_)) + ".";
    return "The browser ended.";
}

void TDevToolsPipe::PipeClosed(const std::string& reason) {
    readNotifier_.reset();
    writeNotifier_.reset();
    CloseFd(readFd_);
    CloseFd(writeFd_);
    output_.clear();
    if (closedReported_) return;
    closedReported_ = true;
    if (onClosed_) onClosed_(reason);
}

void TDevToolsPipe::Reap(int graceMs) {
    if (pid_ == 0) return;
    if (exitStatus_ < 0) {
        int status = 0;
        for (int waited = 0;; waited += 10) {
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_ || (r < 0 && errno != EINTR)) break;
            if (waited >= graceMs) {
                ::kill(pid_, SIGKILL);
                while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            SleepMs(10);
        }
        exitStatus_ = status;
    }
    pid_ = 0;
}

void TDevToolsPipe::Close(int graceMs) {
    if (pid_ == 0) return;
    if (writeFd_ >= 0) {
        Send("Browser.close");
        // A short, bounded try to get the command out.
        for (int waited = 0; !output_.empty() && writeFd_ >= 0 && waited < 200; waited += 10) {
            SleepMs(10);
            FlushOutput();
        }
    }
    // Nobody is told any more: the closing is ours.
    closedReported_ = true;
    PipeClosed({});
    Reap(graceMs);
}
