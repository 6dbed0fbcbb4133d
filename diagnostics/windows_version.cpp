/*
 * Maps Windows build numbers to versions and names by fixed thresholds, and separately describes
 * the running system. For that, GetWindowsName gathers the os-release text and the kernel release,
 * and SystemNameFrom joins them into one line.
 */
#include "diagnostics/windows_version.h"

#include <sys/utsname.h>


#include "diagnostics/trace_files.h"
#include "diagnostics/trace_text.h"

int WindowsMajorVersionForBuild(int b) {
    // Tested from the highest threshold down, so order matters: 19045 fails the first test, passes
    // the second and gives 10.
    if (b > 21999) return 11;
    if (b > 9999) return 10;
    if (b > 9199) return 8;
    if (b < 7000) return -1;
    return 7;
}

std::string WindowsNameForBuild(int b) {
    const char* name = b >= 22000 ? "Windows 11"
                       : b >= 10000 ? "Windows 10"
                       : b >= 9200  ? "Windows 8"
                       : b >= 7000  ? "Windows 7"
                                    : "Unknown";
    return std::string(name) + " (" + std::to_string(b) + ")";
}

int GetWindowsMajorVersion() { return 10; }

std::string SystemNameFrom(const std::string& osRelease, const std::string& kernelRelease) {
    std::string pretty = TraceIniLookupText(osRelease, "PRETTY_NAME");
    // The length test keeps a lone quote, which is both front and back, from being stripped.
    if (pretty.size() >= 2 && (pretty.front() == '"' || pretty.front() == '\'') && pretty.back() == pretty.front())
        pretty = pretty.substr(1, pretty.size() - 2);
    if (pretty.empty()) pretty = "Linux";
    return pretty + " (" + kernelRelease + ")";
}

std::string GetWindowsName() {
    // Built on the first call only; later calls return a copy.
    static const std::string name = [] {
        std::string osRelease;
        if (!TraceReadFile("/etc/os-release", osRelease)) TraceReadFile("/usr/lib/os-release", osRelease);
        struct utsname u{};
        const std::string kernel = ::uname(&u) == 0 ? std::string(u.release) : std::string();
        return SystemNameFrom(osRelease, kernel);
    }();
    return name;
}
