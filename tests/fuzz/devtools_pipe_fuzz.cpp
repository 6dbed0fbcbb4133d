// The DevTools pipe's framing and JSON on what a browser might write: a
// stand-in browser copies the input to the pipe in 64-KB pieces and closes
// it; every NUL-ended piece that is a JSON object must come out as one
// message, in order, and the close must be reported once.
#include <sys/stat.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "fuzz_support.h"
#include "platform/devtools_pipe.h"

namespace {

// The stand-in browser, written once: it ignores its arguments.
const std::string& BrowserScript(const std::string& input) {
    static const std::string script = [&input] {
        const std::string path = bvfuzz::WriteInputFile(
            "browser.sh", "#!/bin/sh\nexec 3<&-\nexec dd if='" + input + "' bs=65536 status=none >&4\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }();
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bvfuzz::EnsureApplication();
    // A browser that has gone makes a write fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string input = bvfuzz::WriteInputFile("pipe-input", bvfuzz::AsText(data, size));
    const std::string& script = BrowserScript(input);

    // What the pipe must deliver: the non-empty objects among the pieces. A
    // piece equal to the one before counts as that one did: the large inputs
    // repeat one piece many times, and parsing each copy here too would
    // double what a replay costs.
    std::size_t expected = 0;
    const std::string_view text = bvfuzz::AsText(data, size);
    std::optional<std::string_view> previous;
    bool previousCounts = false;
    for (std::size_t from = 0, end; (end = text.find('\0', from)) != std::string_view::npos; from = end + 1) {
        const std::string_view piece = text.substr(from, end - from);
        if (piece != previous) {
            previous = piece;
            previousCounts = !QJsonDocument::fromJson(QByteArray(piece.data(), static_cast<qsizetype>(piece.size())))
                                  .object()
                                  .isEmpty();
        }
        if (previousCounts) ++expected;
    }

    std::size_t messages = 0;
    int closed = 0;
    QEventLoop loop;
    TDevToolsPipe pipe;
    pipe.SetOnMessage([&messages](const QJsonObject& message) {
        ++messages;
        message.value("id").toInt();
        message.value("method").toString();
        message.value("params").toObject().value("sessionId").toString();
        message.value("result").toObject();
    });
    pipe.SetOnClosed([&closed, &loop](const std::string&) {
        ++closed;
        loop.quit();
    });
    std::string error;
    if (!pipe.Start(script, bvfuzz::PrivateFolder() + "/browser-data", error)) bvfuzz::InvariantBroken(error.c_str());
    if (closed == 0) loop.exec();
    BV_FUZZ_CHECK(closed == 1);
    BV_FUZZ_CHECK(messages == expected);
    pipe.Close(0);
    return 0;
}
