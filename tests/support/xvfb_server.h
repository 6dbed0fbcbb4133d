#pragma once
// A private X server (Xvfb) for tests of real X11 behaviour. It picks a free
// display number itself and ends with the object.

#include <memory>
#include <string>

class QProcess;

namespace bvtest {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it takes connections; False (with
    // the reason in Error()) when Xvfb is missing or did not come up.
    bool Start();
    // ":N" once started.
    const std::string& DisplayName() const { return display_; }
    const std::string& Error() const { return error_; }

private:
    std::unique_ptr<QProcess> process_;
    std::string display_;
    std::string error_;
};

// Starts the server and points Qt's X11 platform at it; must run before the
// QApplication exists. Returns "" when it runs, else why it does not (the
// reason also goes to stderr, naming the tests that will be skipped).
std::string StartXvfbForQt(XvfbServer& server, const char* tests);

}  // namespace bvtest
