#pragma once
// The program-wide state of the link checker in one object: paths, settings,
// the exclusion list, the abort flag with its lock, the counters of the
// running check, the current source, the bookmark list, the loaded file, the
// crawl settings, the maker of the check's HTTP clients and the bindings to
// the user interface. The program has one (Engine()); Reset() gives the start
// values back, so that tests can run many checks in one process. Apart from
// the abort flag, main thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/sources/bookmark_list.h"
#include "engine/sources/check_file.h"
#include "engine/sources/exclusion_list.h"
#include "engine/sources/last_status.h"
#include "engine/ui_interfaces.h"
#include "foundation/critical_section.h"

class TMyWinInet;

// Makes the HTTP client of one check request.
using TCheckClientFactory = std::function<std::unique_ptr<TMyWinInet>()>;

// Everything that Reset() brings back to its start value.
struct TEngineValues {
    // The program file; empty means the running program. Tests point it into
    // a temporary folder that holds "bvcommon.ini".
    std::string ProgramFile;

    // The data folder and its subfolders, without a trailing "/".
    std::string DataDir;
    std::string TempDir;
    std::string ReportDir;
    std::string EdgeDataDir;
    bool IsPortable = false;
    TExclusionList ExclusionList;

    // The running check.
    bool IsCheckRunning = false;
    std::int32_t CheckTotal = 0;
    std::int32_t CheckDone = 0;
    std::int32_t CheckRunningCount = 0;

    // The command line's file, check switch and exit switch.
    std::string CmdLineFile;
    bool CmdLineCheck = false;
    bool CmdLineExit = false;

    bool ShowEditTip = true;
    std::string SearchText;

    // Bookmark files and browser programs chosen by the user (empty = search).
    std::string BookmarkChrome;
    std::string BookmarkEdge;
    std::string BookmarkBrave;
    std::string BookmarkVivaldi;
    std::string BookmarkFirefox3;
    std::string exe_browser_Chrome;
    std::string exe_browser_Edge;
    std::string exe_browser_Firefox;
    std::string exe_browser_Brave;
    std::string exe_browser_Vivaldi;

    // One of the source names, or empty; set only by the main window.
    std::string CurrentSource;
    std::unique_ptr<TBookmarkList> BookmarkList;
    TCheckFile CheckFile;

    // The web-site crawl's settings.
    std::string CrawlRootUrl;
    std::int32_t CrawlLinkDepth = 0;
    bool CrawlExternalLinks = false;
    std::string CrawlDontFollowUrls;

    TEngineUi Ui;
    // Makes the client of every check request; empty makes the real client
    // with its real pauses. Each worker takes a copy when it is created.
    // Tests put clients here whose pauses cost no time.
    TCheckClientFactory CheckClientFactory;
    // The stored results of the current browser source not yet taken.
    TLastStatusList LastStatusList;
};

class TEngineState : public TEngineValues {
public:
    TEngineState() = default;
    TEngineState(const TEngineState&) = delete;
    TEngineState& operator=(const TEngineState&) = delete;

    // Start values for everything, the abort flag cleared.
    void Reset();

    // Guards CheckAbortFlag and nothing else (SetCheckAbort, IsCheckAborted).
    TMyCriticalSection CheckLock;

private:
    friend void SetCheckAbort(bool value);
    friend bool IsCheckAborted();
    bool CheckAbortFlag = false;
    // False only while the flag is known to be False: stored under the lock
    // with every value SetCheckAbort stores, so a reader that finds it False
    // needs no lock (workers poll the flag for every block they read).
    std::atomic<bool> CheckAbortMayBeSet{false};
};

TEngineState& Engine();
// Engine().Reset().
void ResetEngineState();
