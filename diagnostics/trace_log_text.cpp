#include "diagnostics/trace_log_text.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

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
std::string TokenBody(std::string_view token) {
    std::string out;
    out.reserve(token.size());
    for (const char c : token.substr(4, token.size() - 5))
        if (c != '\n' && c != '\r' && c != ' ') out += c;
    return out;
}

// At most this many tokens are decoded: a decoded name may hold a token
// again, so a hostile text could otherwise go on for ever. After the last
// decode, copies of the tokens decoded so far are still replaced; other
// tokens stay as they are.
constexpr std::uint32_t kMaxDecodes = 100000;

// Replaces the name tokens of a text in one pass from left to right.
//
// A token is a "[$1:" (procedure) or "[$2:" (thread) marker up to the next
// "]", taken from the last such marker in front of that "]": a "]" closes
// the innermost open marker, "[$1:" before "[$2:". Every procedure token
// goes before any thread token. A name that replaces a token is read again,
// so that it may complete a token with the text around it (a "]" in a name
// closes a marker in front of it).
//
// Tokens are compared without regard to ASCII case: a token that was
// decoded before gives the same name without a second decode. A token that
// only came about through names put in later, though, is decoded anew (its
// own case counts), so every character remembers the decode that put it in
// (0 for the text as given): a token takes the name of the first decode of
// its text after the latest of its characters came in.
//
// The result is the one of replacing token by token, every copy at once, in
// that order. Only where a thread name itself opens procedure markers may
// the order of the decodes differ, and with it which copy in another case
// reads which name; thread names are the program's own.
class TTokenDecoder {
public:
    TTokenDecoder(std::string_view password, std::size_t* steps) : password_(password), steps_(steps) {}

    std::string Run(std::string text) {
        // Procedure tokens first, then thread tokens; names put in while
        // thread tokens are read may still hold procedure tokens.
        TFrame all;
        all.text = std::move(text);
        Scan(std::move(all), false);
        if (decodes_ >= kMaxDecodes) return std::move(out_);
        TFrame first;
        first.text = std::move(out_);
        first.runs = std::move(runs_);
        Scan(std::move(first), true);
        return std::move(out_);
    }

private:
    // The characters from `from` on came in with decode `birth`; `latest`
    // is the latest decode from the innermost procedure marker in front of
    // the run up to the run's end. A run starts at every procedure marker.
    struct TRun {
        std::size_t from;
        std::uint32_t birth;
        std::uint32_t latest;
    };
    struct TFrame {
        std::string text;
        std::vector<TRun> runs;  // empty: every character from decode `birth`
        std::uint32_t birth = 0;
        std::size_t pos = 0, run = 0;

        std::uint32_t BirthAtPos() {
            if (runs.empty()) return birth;
            while (run + 1 < runs.size() && runs[run + 1].from <= pos) ++run;
            return runs[run].birth;
        }
    };
    struct TDecoded {
        std::uint32_t decode;  // which decode made the name (1, 2, ...)
        std::string name;
    };
    // By token text in lower case; the decodes of one text in their order.
    using TNames = std::unordered_map<std::string, std::vector<TDecoded>>;

    void Scan(TFrame text, bool threadTokens) {
        threadTokens_ = threadTokens;
        out_.clear();
        out_.reserve(text.text.size());
        runs_.clear();
        procedureOpen_.clear();
        threadOpen_.clear();
        plainBracket_ = 0;
        frames_.clear();
        frames_.push_back(std::move(text));
        while (!frames_.empty()) {
            TFrame& f = frames_.back();
            if (f.pos >= f.text.size()) {
                frames_.pop_back();
                continue;
            }
            const char c = f.text[f.pos];
            const std::uint32_t birth = f.BirthAtPos();
            ++f.pos;
            Count(1);
            if (c == ']' && Close(birth)) continue;  // may add a frame: f is stale
            Append(c, birth);
        }
    }

    void Append(char c, std::uint32_t birth) {
        out_ += c;
        const std::size_t n = out_.size();
        if (runs_.empty() || runs_.back().birth != birth) {
            const bool afterMarker =
                !procedureOpen_.empty() && !runs_.empty() && runs_.back().from >= procedureOpen_.back();
            runs_.push_back({n - 1, birth, afterMarker ? std::max(runs_.back().latest, birth) : birth});
        }
        if (c == ']') {
            // Nothing in front of a "]" that stays can be a token any more.
            plainBracket_ = n;
        } else if (c == ':' && n >= 4 && out_[n - 4] == '[' && out_[n - 3] == '$') {
            if (out_[n - 2] == '1') OpenProcedureMarker(n - 4);
            if (out_[n - 2] == '2' && threadTokens_) threadOpen_.push_back(n - 4);
        }
    }

    void OpenProcedureMarker(std::size_t at) {
        procedureOpen_.push_back(at);
        std::size_t r = runs_.size();
        while (runs_[r - 1].from > at) --r;
        if (runs_[r - 1].from < at)
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r), {at, runs_[r - 1].birth, 0});
        else
            --r;
        runs_[r].latest = runs_[r].birth;
        for (++r; r < runs_.size(); ++r) runs_[r].latest = std::max(runs_[r - 1].latest, runs_[r].birth);
    }

    // At a "]": replaces the token it closes by its name. False when the
    // "]" closes none and stays.
    bool Close(std::uint32_t bracketBirth) {
        const bool procedureOpen = !procedureOpen_.empty() && procedureOpen_.back() >= plainBracket_;
        const bool threadOpen = !threadOpen_.empty() && threadOpen_.back() >= plainBracket_;
        // A thread token behind a procedure marker: a copy of one read
        // before was replaced with it, unless the procedure token around it
        // was whole before that and so went first.
        if (procedureOpen && threadOpen && threadOpen_.back() > procedureOpen_.back() &&
            Replace(threadOpen_.back(), bracketBirth, false, RunAt(threadOpen_.back() - 1).latest))
            return true;
        if (procedureOpen) return Replace(procedureOpen_.back(), bracketBirth, true);
        if (threadOpen) return Replace(threadOpen_.back(), bracketBirth, false);
        return false;
    }

    const TRun& RunAt(std::size_t pos) {
        std::size_t r = runs_.size();
        while (runs_[r - 1].from > pos) --r;
        Count(runs_.size() - r + 1);
        return runs_[r - 1];
    }

    // Replaces out_ from `start` and the "]" by the token's name. With
    // `readBy` only when a decode up to that one read the token before.
    bool Replace(std::size_t start, std::uint32_t bracketBirth, bool procedure,
                 std::optional<std::uint32_t> readBy = std::nullopt) {
        const std::string token = out_.substr(start) + "]";
        Count(token.size());
        std::uint32_t formed = bracketBirth;
        for (std::size_t r = runs_.size(); r-- > 0;) {
            formed = std::max(formed, runs_[r].birth);
            if (runs_[r].from <= start) break;
        }

        TNames& names = procedure ? procedureNames_ : threadNames_;
        const std::string key = AsciiLowerCase(token);
        const TDecoded* name = nullptr;
        const auto known = names.find(key);
        if (known != names.end()) {
            for (const TDecoded& d : known->second)
                if (d.decode > formed) {
                    name = &d;
                    break;
                }
        }
        if (readBy && name && name->decode > *readBy) return false;
        if (!name) {
            if (readBy || decodes_ >= kMaxDecodes) return false;
            const std::string body = TokenBody(token);
            std::vector<TDecoded>& decoded = names[key];
            decoded.push_back({++decodes_, procedure ? DecodeDeveloperToken(body, password_)
                                                     : XorWithKey(TraceReadChecked(body), ThreadNameTokenKey)});
            name = &decoded.back();
        }

        out_.resize(start);
        while (!runs_.empty() && runs_.back().from >= start) runs_.pop_back();
        while (!procedureOpen_.empty() && procedureOpen_.back() >= start) procedureOpen_.pop_back();
        while (!threadOpen_.empty() && threadOpen_.back() >= start) threadOpen_.pop_back();
        TFrame frame;
        frame.text = name->name.empty() ? std::string("[UNKNOWN]") : name->name;
        frame.birth = name->decode;
        frames_.push_back(std::move(frame));
        return true;
    }

    void Count(std::size_t n) {
        if (steps_) *steps_ += n;
    }

    const std::string password_;
    std::size_t* const steps_;
    bool threadTokens_ = false;
    std::string out_;
    std::vector<TRun> runs_;                               // of out_
    std::vector<std::size_t> procedureOpen_, threadOpen_;  // marker positions in out_
    std::size_t plainBracket_ = 0;                         // just behind the last "]" that stayed
    std::vector<TFrame> frames_;                           // text still to read, the top first
    TNames procedureNames_, threadNames_;
    std::uint32_t decodes_ = 0;
};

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

std::string DecodeReportTokensWith(std::string_view input, std::string_view password, std::size_t* steps) {
    std::string text(input);
    if (password.empty()) return text;
    static const std::pair<const char*, const char*> kRejoin[] = {
        {"\r\n[$", " [$"},       {"\r\n [$", " [$"},     {"] \r\n (", "] ("},
        {"] \r\n(", "] ("},      {"]\r\n (", "] ("},     {"]\r\n(", "] ("},
    };
    for (const auto& [from, to] : kRejoin) text = TraceReplaceAll(text, from, to);
    if (steps) *steps += 6 * text.size();
    if (text.find("[$") == std::string::npos) return text;
    return TTokenDecoder(password, steps).Run(std::move(text));
}
