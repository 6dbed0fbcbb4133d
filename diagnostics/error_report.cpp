/*
 * Assembles the text of an error report and puts names behind the code addresses in it. The origin
 * is taken from the calling thread or passed in ready-made; both ways end in BuildErrorLogFor,
 * which joins the sections, decodes the tokens and sends the whole text through SymbolizeText.
 * Names come from the shared map under TraceLock, while SymbolizeWithMapText loads a map of its
 * own and takes no lock. Both naming passes recognise address lines by how they start, so the
 * formats written here and the prefixes tested must change together.
 */
#include "diagnostics/error_report.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <vector>

#include "diagnostics/exception_reporter_core.h"
#include "diagnostics/map_file.h"
#include "diagnostics/system_info.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_log_text.h"
#include "diagnostics/trace_text.h"
#include "platform/text_lines.h"

namespace {

const char* const kCrlf = "\r\n";

// Sixteen digits fill 64 bits exactly, so the length check keeps the multiplication from
// overflowing. After false, value may hold a partial result.
bool ParseHex(std::string_view s, std::uint64_t& value) {
    if (s.empty() || s.size() > 16) return false;
    value = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
}

// Only addresses inside the own program (0x100000000 + offset) are in the map.
bool IsOwnAddressText(std::string_view address) {
    if (!address.empty() && address.front() == '$') address.remove_prefix(1);
    std::uint64_t v = 0;
    return ParseHex(address, v) && v >= 0x100000000ULL && v < 0x200000000ULL;
}

// The text of one "[x00000001...]" line: the bracketed part and, when the
// lookup gives a name, a blank and that name; '' when nothing is found.
template <typename Lookup>
std::string NameBracketLine(const std::string& s, Lookup lookup) {
    // For "[x0000000100401000] old" the bracket closes at index 18, so the key is the eight digits
    // before it, "00401000", and the text behind the bracket is dropped once a name is found.
    const std::size_t close = s.find(']');
    if (close == std::string::npos) return {};
    const std::string head = s.substr(0, close + 1);
    const std::string key = TrimControls(close >= 8 ? head.substr(close - 8, 8) : head.substr(0, close));
    const std::string name = DecodeReportTokens(lookup(key));
    if (name.empty()) return {};
    return head + " " + name;
}

std::string NameFromMap(TMyMapFile& map, std::string_view address) {
    if (address.empty()) return {};
    return TrimControls(DecodeReportTokens(map.AddressToText(address)));
}

}  // namespace

std::string AddressLine(std::uint64_t address) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "  $%016" PRIX64, address);
    return buf;
}

std::string LookupAddressName(std::string_view address) {
    if (address.empty()) return {};
    // The lock covers both fetching the map pointer and the lookup through it; being recursive, it
    // may already be held by this thread.
    std::lock_guard<std::recursive_mutex> guard(TraceLock());
    TMyMapFile* map = TraceMapFile();
    if (!map) return {};
    return NameFromMap(*map, address);
}

std::string SymbolizeText(std::string_view text) {
    std::string out;
    for (const std::string_view line : SplitLines(text, TLineEnds::Any, TEmptyLines::Keep)) {
        std::string s = TrimControls(line);
        std::string result(line);
        if (!s.empty() && s.front() == '$') {
            // Cutting at the first blank drops a name added earlier, so a second pass replaces it
            // instead of appending another.
            const std::size_t blank = s.find(' ');
            if (blank != std::string::npos && blank >= 1) s.resize(blank);
            result = "  " + s + " " + (IsOwnAddressText(s) ? LookupAddressName(s) : std::string());
        } else if (s.rfind("[x00000001", 0) == 0 && s.find(']') != std::string::npos) {
            const std::string named = NameBracketLine(s, [](const std::string& key) { return LookupAddressName(key); });
            if (!named.empty()) result = named;
        }
        out += result + kCrlf;
    }
    return out;
}

std::string SymbolizeWithMapText(std::string_view text, std::string_view mapText) {
    TMyMapFile map;
    map.LoadMapText(mapText);
    std::string out;
    for (const std::string_view line : SplitLines(text, TLineEnds::Any, TEmptyLines::Keep)) {
        const std::string s = TrimControls(line);
        std::string result(line);
        if (s.rfind("$0000", 0) == 0) {
            // Seventeen characters are the "$" and the 16 digits that AddressLine writes. Without
            // a name the line stays as it was, so one from an earlier pass survives.
            const std::string address = s.substr(0, 17);
            const std::string name = IsOwnAddressText(address) ? NameFromMap(map, address) : std::string();
            if (!name.empty()) result = "  " + address + " " + name;
        } else if (s.rfind("[x00000001", 0) == 0 && s.find(']') != std::string::npos) {
            const std::string named = NameBracketLine(s, [&map](const std::string& key) { return NameFromMap(map, key); });
            if (!named.empty()) result = named;
        }
        out += result + kCrlf;
    }
    return out;
}

std::string BuildErrorLog(const TExceptionInfo* E) {
    TReportOrigin origin;
    origin.systemInfo = BuildSystemInfo();
    origin.threadId = CurrentTraceThreadId();
    origin.mainThread = origin.threadId == MainTraceThreadId();
    origin.threadName = GetThreadNameToken(origin.threadId);
    origin.threadsSection = BuildThreadsSection(origin.threadId);
    return BuildErrorLogFor(E, origin);
}

std::string BuildErrorLogFor(const TExceptionInfo* E, const TReportOrigin& origin) {
    // RollErrorLogText counts and cuts reports by this exact header, so changing it here alone
    // would stop old reports from being dropped.
    std::string text = std::string("===== ERROR-LOG =====") + kCrlf + origin.systemInfo + kCrlf;
    if (E) {
        const std::string dashes(50, '-');
        text += dashes + kCrlf;
        text += "Exception class: " + E->ClassName + kCrlf;
        text += "Message: " + E->Message + kCrlf;
        text += dashes + kCrlf;
    }
    text += (origin.mainThread ? "Main Thread (#" : "Thread (#") + std::to_string(origin.threadId) + ") " +
            origin.threadName;
    // Each address brings its own leading line break, because the thread line above ends without
    // one.
    if (E)
        for (std::uint64_t a : E->Addresses) text += kCrlf + AddressLine(a);
    // Trimming first leaves exactly one empty line before the heading, whatever the thread part
    // ended with.
    if (!origin.threadsSection.empty())
        text = TrimControls(text) + kCrlf + kCrlf + "===== THREADS =====" + kCrlf + origin.threadsSection + kCrlf;
    return SymbolizeText(DecodeReportTokens(TrimControls(text)));
}

std::string GetCallerStack() {
    if (!TraceDeveloperMode) return {};
    // The first address is the one in our caller.
    const std::vector<std::uint64_t> addresses = CaptureCallerAddresses(20, 1);
    std::string text;
    for (std::uint64_t a : addresses) text += AddressLine(a) + kCrlf;
    text = SymbolizeText(text);
    // Without a reporter object the names from SymbolizeText are all the text gets.
    return MyExcept ? MyExcept->DeveloperSymbolize(text) : text;
}
