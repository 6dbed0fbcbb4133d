/*
 * Builds the labelled text block about the program and the machine from /proc files, Qt and the
 * command line. BuildSystemInfo reads each source, hands its text to a parser that works on that
 * string alone, and puts the result behind a padded label, so a missing value leaves its line in
 * place. The start time is the one piece of state kept here; the uptime line needs it, so
 * BuildSystemInfo stores it itself when it is still 0.
 */
#include "diagnostics/system_info.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "diagnostics/exception_reporter_core.h"
#include "diagnostics/trace_files.h"
#include "diagnostics/trace_text.h"
#include "diagnostics/windows_version.h"
#include "platform/command_line.h"
#include "platform/text_lines.h"

#ifndef BV_EXE_VERSION
#define BV_EXE_VERSION ""
#endif

namespace {

const char* const kCrlf = "\r\n";

// 0 means not stored yet, which both InitSystemInfo and BuildSystemInfo test for.
std::atomic<TTraceDateTime> g_startTime{0};

// The lines of a /proc file.
std::vector<std::string_view> Lines(std::string_view text) {
    return SplitLines(text, TLineEnds::Lf, TEmptyLines::Keep);
}

// "key : value" lines of /proc files: the trimmed value of the first line
// whose key matches, '' otherwise.
std::string ProcValue(std::string_view text, std::string_view key) {
    for (std::string_view line : Lines(text)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (TrimControls(line.substr(0, colon)) == key) return TrimControls(line.substr(colon + 1));
    }
    return {};
}

// "<start>-<end> <perms> ..." of a maps or smaps header line.
bool ParseRangeLine(std::string_view line, std::uint64_t& start, std::uint64_t& end, std::string& perms,
                    std::string& path) {
    // sscanf needs a terminated string, which a view into a larger text is not.
    const std::string s(line);
    unsigned long long a = 0, b = 0;
    char p[8] = {};
    int nameAt = 0;
    // The three skipped fields are offset, device and inode. %n notes where the path begins and is
    // not counted in the result, so 3 means that start, end and permissions were read. Without a
    // path, nameAt stays 0 or points at the end, and path comes out empty.
    if (std::sscanf(s.c_str(), "%llx-%llx %7s %*s %*s %*s %n", &a, &b, p, &nameAt) < 3) return false;
    // A range line has "-" right after the first field; "Size:" lines do not.
    const std::size_t dash = s.find('-');
    const std::size_t blank = s.find(' ');
    if (dash == std::string::npos || blank == std::string::npos || dash > blank) return false;
    start = a;
    end = b;
    perms = p;
    path = nameAt > 0 && static_cast<std::size_t>(nameAt) <= s.size() ? TrimControls(s.substr(static_cast<std::size_t>(nameAt))) : "";
    return true;
}

std::string ReadProc(const std::string& name) {
    std::string text;
    TraceReadFile(name, text);
    return text;
}

std::string ProgramFileName() {
    const std::string path = ProgramPath();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CommandLineValue() {
    const std::string& line = ProcessCommandLine();
    // A command line that is just the program path carries no arguments, so the line stays empty.
    return AsciiSameText(line, ProgramPath()) ? std::string() : line;
}

std::string DisplayMode() {
    // The cast gives null both without an application object and with one that has no GUI; asking
    // for a screen needs a GUI application.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QSize size = screen->size();
    return std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " +
           std::to_string(screen->depth()) + "bit";
}

std::string SystemLanguage() { return LanguageNameOfLocale(QLocale::system().name().toStdString()); }

}  // namespace

void InitSystemInfo() {
    TTraceDateTime expected = 0;
    // The exchange succeeds only while the value is 0, so with several callers the first time
    // stored stays.
    g_startTime.compare_exchange_strong(expected, TraceNow());
}

TTraceDateTime ProgramStartTime() { return g_startTime.load(); }

std::string SystemInfoLabel(std::string_view label) {
    std::string r(label);
    // A longer label is not cut; its value just starts further right.
    if (r.size() < 15) r.append(15 - r.size(), ' ');
    return r + ": ";
}

std::string FormatByteSize(std::int64_t n) {
    if (n < 1024) return std::to_string(n) + " Bytes";
    std::int64_t scaled;
    const char* unit;
    if (n < 1048576) {
        // scaled holds hundredths of the unit, cut off and not rounded: 1536 * 100 / 1024 = 150,
        // which becomes "1.50" when the point goes in before the last two digits.
        scaled = n * 100 / 1024;
        unit = " KB";
    } else if (n < 1073741824) {
        scaled = n / 1024 * 100 / 1024;
        unit = " MB";
    } else {
        // Dividing first keeps the product with 100 in range for very large sizes. 1610612736
        // gives 1536, then 153600 / 1024 = 150, so "1.50 GB".
        scaled = n / 1048576 * 100 / 1024;
        unit = " GB";
    }
    std::string digits = std::to_string(scaled);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    digits.insert(digits.size() - 2, ".");
    return digits + unit;
}

std::string FormatUptime(std::int64_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " seconds";
    // Units are cut off, not rounded: 3599 seconds are "59 minutes" and 7199 are "1 hours".
    if (seconds < 3600) return std::to_string(seconds / 60) + " minutes";
    return std::to_string(seconds / 3600) + " hours";
}

std::string MemoryLineFromMeminfo(std::string_view meminfo) {
    const std::string total = ProcValue(meminfo, "MemTotal");
    const std::string available = ProcValue(meminfo, "MemAvailable");
    // One missing value empties the whole line, so no half-known pair is shown.
    if (total.empty() || available.empty()) return {};
    // Values are in kB; each is rounded to whole MiB.
    const auto toMiB = [](const std::string& kb) {
        const std::int64_t bytes = TraceDigitsToInt(kb, 0) * 1024;
        // Adding half a MiB rounds to the nearest: 1536 kB gives 2, 1535 kB gives 1.
        return (bytes + 524288) / 1048576;
    };
    return std::to_string(toMiB(available)) + "/" + std::to_string(toMiB(total)) + " MB (free/total)";
}

std::int64_t AllocatedBytesFromSmaps(std::string_view smaps) {
    std::int64_t total = 0;
    for (std::string_view line : Lines(smaps)) {
        std::uint64_t start = 0, end = 0;
        std::string perms, path;
        // Drops the detail lines below each header. The sum is therefore of address ranges, not
        // resident pages, and memory that was never touched counts too.
        if (!ParseRangeLine(line, start, end, perms, path)) continue;
        if (perms.size() < 4 || perms[3] != 'p') continue;  // shared
        if (perms.compare(0, 3, "---") == 0) continue;       // reserved only
        // Anonymous: no file, or the heap, a stack or a named anonymous map.
        const bool anonymous = path.empty() || path == "[heap]" || path.rfind("[stack", 0) == 0 ||
                               path.rfind("[anon", 0) == 0;
        if (anonymous && end > start) total += static_cast<std::int64_t>(end - start);
    }
    return total;
}

std::int64_t MaxFreeBlockFromMaps(std::string_view maps) {
    constexpr std::uint64_t kLimit = 0x7FFFFFFFFFFFULL;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (std::string_view line : Lines(maps)) {
        std::uint64_t start = 0, end = 0;
        std::string perms, path;
        if (!ParseRangeLine(line, start, end, perms, path)) continue;
        // Mappings above the limit, such as the kernel's vsyscall page, would otherwise stretch
        // the last gap's bounds; one that crosses the limit is clipped to it.
        if (start >= kLimit) continue;
        ranges.emplace_back(start, std::min(end, kLimit));
    }
    // No range at all means the text was unusable, not that the whole address space is free.
    if (ranges.empty()) return 0;
    std::sort(ranges.begin(), ranges.end());
    std::uint64_t best = 0;
    std::uint64_t runStart = 0;
    // runStart is the end of the mapped area so far, and needs the ranges sorted by start. With
    // 0x1000-0x3000 and 0x5000-0x6000 the gaps are 0x1000 and 0x2000, then the tail up to the
    // limit. The max keeps a range nested in an earlier one from moving runStart back.
    for (const auto& r : ranges) {
        if (r.first > runStart) best = std::max(best, r.first - runStart);
        runStart = std::max(runStart, r.second);
    }
    if (kLimit > runStart) best = std::max(best, kLimit - runStart);
    return static_cast<std::int64_t>(best);
}

std::string ProcessorFromCpuInfo(std::string_view cpuinfo) {
    std::string name;
    int count = 0;
    for (std::string_view line : Lines(cpuinfo)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string key = TrimControls(line.substr(0, colon));
        // Each logical processor has its own block in the file, so these lines are counted while
        // only the first model name is kept.
        if (key == "processor") ++count;
        if (key == "model name" && name.empty()) name = TrimControls(CollapseBlanks(line.substr(colon + 1)));
    }
    if (name.empty()) return {};
    // The processor list of the design ends at 16 entries.
    count = std::min(count, 16);
    // 32 listed processors therefore show as "16x ", and a single one shows its name alone.
    return count > 1 ? std::to_string(count) + "x " + name : name;
}

std::string LanguageNameOfLocale(std::string_view localeName) {
    std::string name(localeName);
    // Cuts the encoding and the modifier, so "de_DE.UTF-8" becomes "de_DE" and "C.UTF-8" is caught
    // as "C" below.
    const std::size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos) name.resize(cut);
    if (name.empty() || name == "C" || name == "POSIX") return {};
    const QLocale locale(QString::fromStdString(name));
    // QLocale falls back to the C locale for a name it does not know, so this also catches unknown
    // names.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return {};
    return QLocale::languageToString(locale.language()).toStdString();
}

std::string BuildSystemInfo() {
    if (ProgramStartTime() == 0) InitSystemInfo();
    const auto line = [](std::string_view label, const std::string& value) {
        return SystemInfoLabel(label) + value + kCrlf;
    };
    std::string text;
    text += line("Date/Time", FormatReportDate(TraceNow()));
    text += line("Application", ProgramFileName());
    text += line("Commandline", CommandLineValue());
    text += line("Exe-Version", BV_EXE_VERSION);
    text += line("Exe-Uptime", FormatUptime(TraceSecondsSince(ProgramStartTime())));
    text += line("Windows", GetWindowsName());
    text += line("System language", SystemLanguage());
    text += line("Memory", MemoryLineFromMeminfo(ReadProc("/proc/meminfo")));
    const std::string smaps = ReadProc("/proc/self/smaps");
    // The test for an empty text keeps an unreadable file apart from a real result of "0 Bytes".
    text += line("Alloc. memory", smaps.empty() ? std::string() : FormatByteSize(AllocatedBytesFromSmaps(smaps)));
    const std::string maps = ReadProc("/proc/self/maps");
    text += line("Max free block", maps.empty() ? std::string() : FormatByteSize(MaxFreeBlockFromMaps(maps)));
    // The system keeps no per-process counts of drawing and window objects.
    text += line("GDI objects", "");
    text += line("User objects", "");
    text += line("Processor", ProcessorFromCpuInfo(ReadProc("/proc/cpuinfo")));
    text += line("Display mode", DisplayMode());
    // The block can be built while no reporter exists; the extra line is then left out.
    if (MyExcept) {
        const std::string extra = TrimControls(MyExcept->ExtraInfo());
        if (!extra.empty()) text += extra + kCrlf;
    }
    return text;
}
