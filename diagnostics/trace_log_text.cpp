#include "diagnostics/trace_log_text.h"

#include <mutex>

#include "diagnostics/profiler.h"
#include "diagnostics/report_codecs.h"
#include "diagnostics/system_info.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_text.h"

namespace {

constexpr const char* kCrLf = "\r\n";

// The developer password of the "[$1:" tokens ('' on a user's machine).
std::string DeveloperPassword() {
    return TrimControls(TraceIniLookup(TraceDeveloperIniFile(), "waylbqzQD9"));
}

std::string ProfilerSection() {
    if (!TraceDeveloperMode) return {};
    TProfiler* profiler = GlobalProfiler();
    if (profiler == nullptr || profiler->Timers().Count() == 0) return {};
    std::string text;
    for (int i = 0; i < profiler->Timers().Count(); ++i) {
        if (i > 0) text += kCrLf;
        text += profiler->Timers().Items(i).Summary();
    }
    return text;
}

// The token body: the text between the marker and the closing "]" without
// line breaks and blanks.
std::string TokenBody(const std::string& token) {
    std::string body = token.substr(4, token.size() - 5);
    std::string out;
    out.reserve(body.size());
    for (const char c : body)
        if (c != '\n' && c != '\r' && c != ' ') out += c;
    return out;
}

}  // namespace

std::string BuildTraceText(bool withSystemInfo, bool full) {
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    if (!IsTraceInitialized()) return {};
    std::string text;
    if (full) {
        text += "===== TRACE-LOG =====";
        text += kCrLf;
        if (withSystemInfo) {
            text += BuildSystemInfo();
            text += kCrLf;
        } else {
            text += kCrLf;
        }
    }
    const std::string threads = BuildThreadsSection(0);
    if (!threads.empty()) {
        text += "===== THREADS =====";
        text += kCrLf + threads + kCrLf + kCrLf;
    }
    const std::string profiler = ProfilerSection();
    if (!profiler.empty()) {
        text += "===== PROFILER =====";
        text += kCrLf + profiler + kCrLf + kCrLf;
    }
    return text;
}

std::string DecodeReportTokens(std::string_view text) { return DecodeReportTokensWith(text, DeveloperPassword()); }

std::string DecodeReportTokensWith(std::string_view input, std::string_view password) {
    std::string text(input);
    if (password.empty()) return text;
    static const std::pair<const char*, const char*> kRejoin[] = {
        {"\r\n[$", " [$"},       {"\r\n [$", " [$"},     {"] \r\n (", "] ("},
        {"] \r\n(", "] ("},      {"]\r\n (", "] ("},     {"]\r\n(", "] ("},
    };
    for (const auto& [from, to] : kRejoin) text = TraceReplaceAll(text, from, to);

    // A decoded name could in theory hold a token again; the cap keeps such
    // a text from looping for ever.
    for (int pass = 0; pass < 100000 && text.find("[$") != std::string::npos; ++pass) {
        std::string token;
        std::string name;
        if (text.find("[$1:") != std::string::npos) token = ExtractByPattern(text, "[$1:*]");
        if (!token.empty()) {
            name = DecodeDeveloperToken(TokenBody(token), password);
        } else if (text.find("[$2:") != std::string::npos) {
            token = ExtractByPattern(text, "[$2:*]");
            if (!token.empty()) name = XorWithKey(TraceReadChecked(TokenBody(token)), ThreadNameTokenKey);
        }
        if (token.empty()) break;  // "[$" without a complete token
        text = TraceReplaceAll(text, token, name.empty() ? "[UNKNOWN]" : name);
    }
    return text;
}
