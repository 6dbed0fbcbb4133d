/*
 * Answers questions about top-level windows over X11. Each exported function opens its own
 * TX11Connection for the length of one call, so nothing is shared between calls. The two searches
 * walk TopLevelWindows, test the title first and ask for the process or the class names only when
 * it matches.
 */
#include "foundation/window_search.h"

#include <algorithm>

#include "foundation/processes.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "platform/processes.h"

namespace {

std::string ProcessPathOf(TX11Connection& x, HWND window) {
    const pid_t pid = x.WindowProcessId(window);
    // A window need not name its process: a pid of 0 or below gives "", which equals no absolute
    // program path.
    return pid > 0 ? GetProcessImagePath(pid) : std::string();
}

}  // namespace

HWND FindWindowByTitleAndExe(const std::string& titlePart, const std::string& programFile) {
    // Any title contains an empty part, so without this test the first titled window would match.
    if (TrimView(titlePart).empty()) return 0;
    TX11Connection x;
    if (!x.IsOpen()) return 0;
    const std::string title = LowerCaseUtf8(titlePart);
    // Titles are matched without regard to case, program files exactly:
    // file names are case-sensitive.
    const std::string name = ProgramFileName(programFile);
    for (const HWND window : x.TopLevelWindows()) {
        const std::string windowTitle = TrimText(LowerCaseUtf8(x.WindowTitle(window)));
        if (windowTitle.empty() || windowTitle.find(title) == std::string::npos) continue;
        if (programFile.empty()) return window;
        const std::string path = ProcessPathOf(x, window);
        // "/usr/bin/app" matches that path alone; "app" also matches a process running "/opt/app".
        if (programFile.front() == '/') {
            if (path == programFile) return window;
        } else if (name.empty() || ProgramFileName(path) == name) {
            return window;
        }
    }
    return 0;
}

std::string GetWindowTextUtf8(HWND window) {
    TX11Connection x;
    return x.WindowTitle(window);
}

std::string GetWindowProcessPath(HWND window) {
    TX11Connection x;
    return ProcessPathOf(x, window);
}

HWND FindWindowByTitleAndClass(const std::string& titlePart, const std::vector<std::string>& classNames) {
    if (TrimView(titlePart).empty()) return 0;
    TX11Connection x;
    if (!x.IsOpen()) return 0;
    const std::string title = LowerCaseUtf8(titlePart);
    for (const HWND window : x.TopLevelWindows()) {
        if (LowerCaseUtf8(x.WindowTitle(window)).find(title) == std::string::npos) continue;
        // Only the window's names are lowered here, so an entry such as "Viewer" in classNames
        // never matches.
        for (const std::string& name : x.WindowClassNames(window))
            if (std::find(classNames.begin(), classNames.end(), LowerCaseUtf8(name)) != classNames.end()) return window;
    }
    return 0;
}

bool IsIconic(HWND window) {
    TX11Connection x;
    return x.IsIconic(window);
}

bool SetForegroundWindow(HWND window) {
    TX11Connection x;
    return x.Activate(window);
}

HWND GetForegroundWindow() {
    TX11Connection x;
    return x.ActiveWindow();
}
