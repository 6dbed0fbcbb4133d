/*
 * Moves the engine's paths, the edit-tip flag, the exclusion list and the window's placement
 * between the shared engine state and the files in the data folder. Loading and saving go through
 * one table of key names and field pointers, so both use the same keys in the same order.
 * InitProgramPaths has to run before a load: it chooses the data folder, and it also empties the
 * exclusion list and resets the tip flag, which would undo a load made earlier. Saving ends by
 * recording the program folder in the user-value store, except for a portable copy.
 */
#include "engine/sources/program_settings.h"

#include <utility>

#include "engine/engine_state.h"
#include "engine/http/my_win_inet.h"
#include "engine/sources/program_paths.h"
#include "foundation/developer_log.h"
#include "foundation/file_io.h"
#include "foundation/file_paths.h"
#include "foundation/file_queries.h"
#include "foundation/ini_file.h"
#include "platform/user_value_store.h"

namespace {

// The ten [General] paths, in the order they are read and written.
std::pair<const char*, std::string*> PathSettings(TEngineState& s, int i) {
    // The last case is the default, so index 9 and any index beyond it give the Vivaldi program. A
    // new path needs its own case before that and a higher kPathSettingCount, or the loops never
    // reach it.
    switch (i) {
        case 0: return {"BookmarkChrome", &s.BookmarkChrome};
        case 1: return {"BookmarkEdge", &s.BookmarkEdge};
        case 2: return {"BookmarkBrave", &s.BookmarkBrave};
        case 3: return {"BookmarkVivaldi", &s.BookmarkVivaldi};
        case 4: return {"BookmarkFirefox3", &s.BookmarkFirefox3};
        case 5: return {"exe_browser_Chrome", &s.exe_browser_Chrome};
        case 6: return {"exe_browser_Edge", &s.exe_browser_Edge};
        case 7: return {"exe_browser_Firefox", &s.exe_browser_Firefox};
        case 8: return {"exe_browser_Brave", &s.exe_browser_Brave};
        default: return {"exe_browser_Vivaldi", &s.exe_browser_Vivaldi};
    }
}
constexpr int kPathSettingCount = 10;

std::string SettingsFile() { return Engine().DataDir + "/brokvine.ini"; }

// The file's name with its extension replaced (or added).
std::string WithExtension(const std::string& file, std::string_view ext) {
    const auto slash = file.rfind('/');
    const auto dot = file.rfind('.');
    // A dot counts only behind the last slash: with ".map", "/opt/app.d/tool" becomes
    // "/opt/app.d/tool.map", while "/opt/tool.exe" becomes "/opt/tool.map".
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? file.substr(0, dot) : file) + std::string(ext);
}

// Records the program folder for outside tools, unless the recorded folder
// holds this program already or this is a developer build (its linker map
// lies beside it).
void UpdateSetupPath() {
    const std::string programFile = EngineProgramFile();
    // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string programName = programFile.substr(programFile.rfind('/') + 1);
    std::string stored;
    ReadUserValue(kSetupPathKey, kSetupPathValue, stored);
    const bool holdsProgram = !stored.empty() && MyFileExists(IncludeTrailingDelimiter(stored) + programName);
    if (holdsProgram || MyFileExists(WithExtension(programFile, ".map"))) return;
    WriteUserValue(kSetupPathKey, kSetupPathValue, IncludeTrailingDelimiter(EngineProgramFolder()));
}

}  // namespace

bool LoadSettings() {
    TEngineState& s = Engine();
    {
        TMyIniFile ini(SettingsFile());
        for (int i = 0; i < kPathSettingCount; ++i) {
            // The value is a pointer to the engine's own field, so the assignment below changes
            // the state directly. A missing key is read as an empty path.
            auto [key, value] = PathSettings(s, i);
            *value = ExpandPortablePath(ini.ReadString("General", key, ""));
        }
        s.ShowEditTip = ini.ReadBool("ShowTip", "RemoveFromBrowser", true);
    }
    std::vector<std::string> lines;
    LoadTextFileToStrings(s.DataDir + "/exclusions.dat", lines);
    // This replaces the whole list, so exclusions held in memory before the load are gone.
    s.ExclusionList.SetLines(std::move(lines));
    return true;
}

bool SaveSettings() {
    TEngineState& s = Engine();
    // Without a data folder the program's paths were never set up, and the
    // settings would land at the root: nothing is saved.
    if (s.DataDir.empty()) {
        DebugLog("SaveSettings: no data folder, nothing written");
        return false;
    }
    const std::string iniName = SettingsFile();
    {
        // The block ends this object's life before the grid is handed the same file name further
        // down.
        TMyIniFile ini(iniName);
        ini.WriteInteger("General", "version", 400);
        for (int i = 0; i < kPathSettingCount; ++i) {
            auto [key, value] = PathSettings(s, i);
            ini.WriteString("General", key, MakePortablePath(*value));
        }
        if (const IMainWindow* window = s.Ui.MainWindow; window != nullptr) {
            const TWindowState state = window->WindowState();
            ini.WriteInteger("Window", "state", state == TWindowState::Maximized ? 2 : 1);
            // Bounds are written only for a normal window, so a maximized window's size is not
            // stored as its normal one.
            if (state == TWindowState::Normal) {
                const TWindowBounds bounds = window->WindowBounds();
                ini.WriteInteger("Window", "left", bounds.left);
                ini.WriteInteger("Window", "top", bounds.top);
                ini.WriteInteger("Window", "width", bounds.width);
                ini.WriteInteger("Window", "height", bounds.height);
            }
            ini.WriteBool("General", "AlwaysOnTop", window->AlwaysOnTop());
        }
        ini.WriteBool("ShowTip", "RemoveFromBrowser", s.ShowEditTip);
    }
    // Without a grid, as without a main window above, its values are skipped and the save still
    // returns true.
    if (s.Ui.Grid != nullptr) s.Ui.Grid->SaveColumnWidthToIni(iniName, "MainWindow");
    if (!s.IsPortable) UpdateSetupPath();
    return true;
}

std::string GetCheckUserAgent() { return kMyWinInetDefaultUserAgent; }

std::string TranslateText(std::string_view text) { return std::string(text); }
