#include "engine/sources/program_paths.h"

#include <unistd.h>

#include <cstdio>

#include "engine/check/check_lock.h"
#include "engine/engine_state.h"
#include "foundation/file_delete.h"
#include "foundation/file_paths.h"
#include "foundation/file_queries.h"
#include "foundation/ini_file.h"
#include "platform/command_line.h"
#include "platform/special_folders.h"

std::string EngineProgramFile() {
    const std::string& injected = Engine().ProgramFile;
    return injected.empty() ? ProgramPath() : injected;
}

std::string EngineProgramFolder() {
    const std::string file = EngineProgramFile();
    const auto slash = file.rfind('/');
    return ExcludeTrailingDelimiters(slash == std::string::npos ? std::string() : file.substr(0, slash));
}

std::string HelpPageFile() { return EngineProgramFolder() + "/help.html"; }

void InitProgramPaths() {
    TEngineState& s = Engine();
    s.ExclusionList.Clear();
    SetCheckAbort(false);

    const std::string programFolder = EngineProgramFolder();
    const std::string commonIni = programFolder + "/bvcommon.ini";
    s.DataDir = programFolder;
    s.IsPortable = IniReadString(commonIni, "general", "Portable", "0") == "1";

    bool inProgramFolder = true;
    if (!s.IsPortable && IniReadString(commonIni, "general", "MultiUser", "1") == "1") {
        const std::string appData = GetAppDataFolder();
        // Windows always has this folder; a fresh account here may not.
        if (!appData.empty()) CreatePrivateFolders(appData);
        if (appData.size() > 4 && MyDirectoryExists(appData)) {
            s.DataDir = appData + "/tollav/QV-Brokvine";
            inProgramFolder = false;
            // Bookmarks, results and reports are the user's own: a new data
            // folder is closed to other accounts, and so is everything made
            // in it. One left by an earlier run keeps its modes.
            CreatePrivateFolders(s.DataDir);
        }
    }

    s.TempDir = s.DataDir + "/temp";
    s.ReportDir = s.DataDir + "/report";
    s.EdgeDataDir = s.DataDir + "/edgedata";
    ForceDirs(s.TempDir);
    ForceDirs(s.ReportDir);
    ForceDirs(s.EdgeDataDir);
    ForceDirs(s.DataDir);

    // Installed programs usually live in folders the user cannot write to.
    if (inProgramFolder && !IsDataFolderWritable())
        std::fprintf(stderr, "QV-Brokvine: the data folder %s is not writable\n", s.DataDir.c_str());

    s.IsCheckRunning = false;
    s.CheckTotal = 0;
    s.CheckDone = 0;
    s.CheckRunningCount = 0;
    s.CmdLineFile.clear();
    s.CmdLineCheck = false;
    s.CmdLineExit = false;
    s.ShowEditTip = true;
    s.SearchText.clear();
}

bool IsDataFolderWritable() {
    const std::string& folder = Engine().DataDir;
    return !folder.empty() && MyDirectoryExists(folder) && ::access(folder.c_str(), W_OK) == 0;
}

void FreeProgramGlobals() {
    Engine().ExclusionList.Clear();
    SetCheckAbort(false);
}
