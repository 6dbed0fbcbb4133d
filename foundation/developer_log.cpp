#include "foundation/developer_log.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "diagnostics/error_report.h"
#include "diagnostics/exception_capture.h"
#include "diagnostics/exception_reporter_core.h"
#include "diagnostics/trace_developer.h"
#include "foundation/debug_log_line.h"
#include "foundation/file_io.h"
#include "foundation/file_paths.h"
#include "foundation/mem_mapped_file.h"
#include "foundation/module_startup.h"
#include "foundation/processes.h"
#include "foundation/string_routines.h"
#include "platform/command_line.h"
#include "platform/named_lock.h"

namespace {

constexpr std::uint32_t kBufferMegabytes = 5;
// The viewer is looked for again only after more whole seconds than these.
constexpr std::int32_t kViewerProbeSeconds = 5;

// The buffer object, made by the first line of the process, and the time of
// the last viewer probe.
struct TDebugLogState {
    explicit TDebugLogState(TDebugLogSeams s) : seams(std::move(s)) {}
    TDateTime Now() const { return seams.now ? seams.now() : TraceNow(); }

    const TDebugLogSeams seams;
    std::once_flag bufferMade;
    std::unique_ptr<TMyMemMappedFile> buffer;
    std::mutex probeLock;
    TDateTime lastProbe = 0;
};

std::unique_ptr<TDebugLogState>& StateSlot() {
    static std::unique_ptr<TDebugLogState> state = std::make_unique<TDebugLogState>(TDebugLogSeams{});
    return state;
}

TDebugLogState& State() { return *StateSlot(); }

const std::string& ProgramName() {
    static const std::string name = FileNameWithoutExt(ProgramPath());
    return name;
}

bool AppendToBuffer(TDebugLogState& s, const std::string& line) {
    try {
        // Two threads may log their first lines at once: one buffer object.
        std::call_once(s.bufferMade,
                       [&s] { s.buffer = std::make_unique<TMyMemMappedFile>(s.seams.channel, kBufferMegabytes); });
        return s.buffer && s.buffer->IsOpen() && s.buffer->AppendText(line + std::string(CRLF));
    } catch (...) {
        return false;
    }
}

bool ViewerProbeDue(TDebugLogState& s, TDateTime now) {
    const std::lock_guard<std::mutex> lock(s.probeLock);
    if (s.lastProbe != 0 && SecondsBetween(now, s.lastProbe) <= kViewerProbeSeconds) return false;
    s.lastProbe = now;
    return true;
}

// The parameter that reaches the program as the text itself: quoted, with
// the backslashes before the closing quote doubled so it stays a quote.
std::string QuotedParameter(const std::string& text) {
    std::size_t backslashes = 0;
    while (backslashes < text.size() && text[text.size() - 1 - backslashes] == '\\') ++backslashes;
    return "\"" + text + std::string(backslashes, '\\') + "\"";
}

// The report data of the exception: the one being handled when that is `e`
// (its addresses were recorded at the throw), else its class and message.
TExceptionInfo InfoOf(const std::exception& e) {
    bool handled = false;
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& x) {
            handled = &x == &e;
        } catch (...) {}
    }
    if (handled) return CurrentExceptionInfo();
    TExceptionInfo info;
    info.ClassName = DemangleTypeName(typeid(e).name());
    info.Message = e.what();
    return info;
}

}  // namespace

void DebugLog(std::string_view text) {
    if (!DevMachine()) return;
    TDebugLogState& s = State();
    const TDateTime now = s.Now();
    const std::string line = DebugLogLine(now, ProgramName(), text);
    const bool written = AppendToBuffer(s, line);
    const std::string folder = TraceDeveloperFolder();
    if (folder.empty()) return;
    const std::string fallback = folder + "qlog.qlog";
    if (!written) AppendTextLine(fallback, line);
    if (ViewerProbeDue(s, now) && !IsLogViewerRunning()) {
        AppendTextLine(fallback, line);
        RunProgram(folder + "tollav_qlog", "");
    }
}

void DebugLogError(std::string_view text) {
    if (!DevMachine()) return;
    DebugLog("[!] " + std::string(text));
}

void DebugAssert(bool condition, std::string_view text) {
    if (!DevMachine() || condition) return;
    const std::string stars(40, '*');
    const std::string crlf(CRLF);
    DebugMessage("qlog_ASSERT: " + std::string(text));
    DebugLog("QLOG_ASSERT" + crlf + stars + crlf + "QLOG_ASSERT: " + std::string(text) + crlf + crlf);
    DebugLog(TrimText(GetCallerStack()) + crlf + crlf);
    DebugLog(stars);
}

void DebugMessage(std::string_view text) {
    if (!DevMachine()) return;
    const std::string folder = TraceDeveloperFolder();
    if (folder.empty()) return;
    std::string message(text);
    for (char& c : message)
        if (c == '"') c = '_';
    RunProgram(folder + "tollav_qmsg", QuotedParameter(CollapseWhitespace(message)));
}

void DebugLogException(const std::exception& e, std::string_view text) {
    if (!DevMachine()) return;
    const TExceptionInfo info = InfoOf(e);
    LogHandledException(&info, text);
}

bool IsLogViewerRunning() {
    if (!DevMachine()) return false;
    return TNamedFileLock(State().seams.viewerProbe).State() == TNamedLockState::HeldElsewhere;
}

void SetDebugLogSeams(TDebugLogSeams seams) { StateSlot() = std::make_unique<TDebugLogState>(std::move(seams)); }
