/*
 * Finds the developer's folder under the home folder and decides from two files in it whether the
 * logging hooks act. TraceUtilsLog reads TraceDeveloperMode, so it does nothing until
 * InitTraceDeveloperMode has set it.
 */
#include "diagnostics/trace_developer.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "diagnostics/trace_files.h"
#include "diagnostics/trace_process.h"
#include "platform/path_exists.h"

bool TraceDeveloperMode = false;

namespace {

std::string HomeFolder() {
    // An empty HOME counts as unset, and the user database is asked instead.
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

std::string TraceDeveloperFolder() {
    const std::string home = HomeFolder();
    // AddTrailingBackslash turns '' into "/", so without this check the folder would become
    // "/vurez/".
    if (home.empty()) return {};
    return AddTrailingBackslash(home) + "vurez/";
}

std::string TraceDeveloperIniFile() {
    const std::string folder = TraceDeveloperFolder();
    return folder.empty() ? std::string() : folder + "tollav.ini";
}

void InitTraceDeveloperMode() {
    const std::string folder = TraceDeveloperFolder();
    TraceDeveloperMode = !folder.empty() && PathExists(folder + "tollav_qlog", TPathKind::Any) &&
                         PathExists(folder + "tollav.ini", TPathKind::Any);
}

void TraceUtilsLog(std::string_view text) {
    if (!TraceDeveloperMode) return;
    try {
        const std::string folder = TraceDeveloperFolder();
        const std::string logFile = folder + "qlog.qlog";
        std::string old;
        TraceReadFile(logFile, old);
        const std::string crlf = "\r\n";
        // TraceWriteFile replaces the whole file, so appending means writing the old text back in
        // front of the new entry.
        TraceWriteFile(logFile, old + crlf + "TRACEUTILS_ASSERT:" + crlf + std::string(text) + crlf + crlf);
        TraceShellExecute(folder + "tollav_qlog", "", 1);
    } catch (...) {
    }
}

void TraceUtilsAssert(bool condition, std::string_view text) {
    if (!condition) TraceUtilsLog(text);
}
