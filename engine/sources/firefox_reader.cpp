#include "engine/sources/firefox_reader.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/browser_locations.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/sqlite_database.h"
#include "foundation/file_delete.h"
#include "foundation/file_queries.h"
#include "foundation/string_routines.h"
#include "foundation/url_parts.h"
#include "platform/special_folders.h"

namespace {

constexpr int kMaxParentSteps = 20;
// The id of Firefox's tags folder.
constexpr std::string_view kTagsFolderId = "4";

TFirefoxCopyRoundHook& CopyRoundHook() {
    static TFirefoxCopyRoundHook hook;
    return hook;
}

// Closes the database when the reader ends, also through an exception; the
// tables of the reader are declared after it and go first.
class TCloseDatabase {
public:
    explicit TCloseDatabase(TSQLiteDatabase& database) : database_(database) {}
    ~TCloseDatabase() { database_.Close(); }
    TCloseDatabase(const TCloseDatabase&) = delete;
    TCloseDatabase& operator=(const TCloseDatabase&) = delete;

private:
    TSQLiteDatabase& database_;
};

// The setting names an existing places.sqlite afterwards, or the user was
// told that there is none.
bool FindPlacesFile() {
    std::string& setting = Engine().BookmarkFirefox3;
    if (!MyFileExists(setting)) setting = FindFirefoxPlaces();
    if (!MyFileExists(setting)) {
        const std::string profiles = FirefoxProfilesDir();
        const std::string folder = MyDirectoryExists(profiles) ? profiles : GetAppDataFolder();
        setting = Engine().Ui.OpenFileDialog(folder, "Bookmarks (places.sqlite)|places.sqlite");
    }
    if (MyFileExists(setting)) return true;
    Engine().Ui.ShowInfoMessage(TranslateText("Error open file"));
    return false;
}

// The copy's companions: the write-ahead log with its index, and the journal.
constexpr std::string_view kLogSuffixes[] = {"-wal", "-shm"};
constexpr std::string_view kCopySuffixes[] = {"", "-wal", "-shm", "-journal"};
constexpr int kMaxCopyRounds = 3;

// What tells that a file changed while it was copied.
struct TFileStamp {
    bool exists = false;
    std::int64_t size = 0;
    TFileTime time{};
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& name) {
    TFileStamp stamp;
    stamp.exists = MyFileExists(name);
    stamp.size = GetFileSizeOf(name);
    GetFileDateTime(name, stamp.time);
    return stamp;
}

enum class TCopyRound { Failed, Copied, Changed };

// One copy of the database and, when it has them, its log and the log's
// index. A browser that runs keeps recent rows only in the log and may fold
// the log into the database at any time, so the round counts only when
// neither the database nor its log changed meanwhile. The copies of an
// earlier load go first: an old log must never meet another database.
TCopyRound CopyPlacesOnce(const std::string& places, const std::string& copy, int round) {
    const std::string log = places + "-wal";
    const TFileStamp placesBefore = StampOf(places);
    const TFileStamp logBefore = StampOf(log);
    for (std::string_view suffix : kCopySuffixes) {
        const std::string old = copy + std::string(suffix);
        if (MyFileExists(old) && !DeleteFileWithRetry(old, true)) return TCopyRound::Failed;
    }
    if (!CopyFileTo(places, copy)) return TCopyRound::Failed;
    if (CopyRoundHook()) CopyRoundHook()(round);
    for (std::string_view suffix : kLogSuffixes) {
        const std::string source = places + std::string(suffix);
        // A log that went away meanwhile shows in the stamps below.
        if (MyFileExists(source) && !CopyFileTo(source, copy + std::string(suffix)) && MyFileExists(source))
            return TCopyRound::Failed;
    }
    const bool same = StampOf(places) == placesBefore && StampOf(log) == logBefore;
    return same ? TCopyRound::Copied : TCopyRound::Changed;
}

// False when the copy could not be made; a browser that keeps writing
// leaves the last round's copy.
bool CopyPlacesFile(const std::string& places, const std::string& copy) {
    for (int round = 1; round <= kMaxCopyRounds; ++round) {
        const TCopyRound result = CopyPlacesOnce(places, copy, round);
        if (result == TCopyRound::Failed) return false;
        if (result == TCopyRound::Copied) break;
    }
    return true;
}

bool IsLocalFileLink(std::string_view url) {
    return IsFileUrl(url) || IsDrivePath(url) || IsUncPath(url) || IsPosixPath(url);
}

// Where a bookmark sits: the titles of its folders joined by TAB, outermost
// first, and whether it lies outside the tags folder.
struct TFolderPath {
    std::string path;
    bool keep = true;
};

// Walks up from the parent through at most 20 folders. A parent without a
// row is looked up again at the next step, so what was found stays.
TFolderPath WalkParents(TSQLiteTable& folder, std::string parent) {
    TFolderPath found;
    int steps = 0;
    while (DigitsToIntDef(parent, 0) > 0) {
        if (++steps > kMaxParentSteps) break;
        // The parent goes in as a bound value: a text in the database never
        // becomes part of the statement.
        folder.BindText(1, parent);
        if (!folder.FetchRow()) continue;
        if (!found.path.empty()) found.path.insert(0, "\t");
        found.path.insert(0, folder.FieldByName("title"));
        parent = folder.FieldByName("parent");
        if (folder.FieldByName("id") == kTagsFolderId) {
            found.keep = false;
            break;
        }
    }
    return found;
}

void ReadRows(TSQLiteDatabase& database) {
    TSQLiteTable rows(database, "select * from moz_bookmarks, moz_places where moz_bookmarks.fk = moz_places.id;");
    TSQLiteTable folder(database, "SELECT * from moz_bookmarks WHERE id = ?");
    // The walk depends on nothing but the parent text while the copy is
    // open, and most bookmarks share their folder with many others: each
    // parent is walked once.
    std::unordered_map<std::string, TFolderPath> walked;
    while (rows.FetchRow()) {
        const std::string url = rows.FieldByName("url");
        const std::string title = rows.FieldByName("title");
        const std::string fk = rows.FieldByName("fk");
        const std::string parent = rows.FieldByName("parent");
        auto at = walked.find(parent);
        if (at == walked.end()) at = walked.emplace(parent, WalkParents(folder, parent)).first;
        const TFolderPath& where = at->second;
        const bool add = where.keep ? IsHttpUrl(url) || IsLocalFileLink(url) : IsLocalFileLink(url);
        if (add) AddBookmark(where.path, url, title, "", fk, "");
    }
}

}  // namespace

TFirefoxCopyRoundHook SetFirefoxCopyRoundHook(TFirefoxCopyRoundHook hook) {
    return std::exchange(CopyRoundHook(), std::move(hook));
}

void ReadFirefoxBookmarks() {
    if (!FindPlacesFile()) return;
    TEngineState& s = Engine();
    ForceDirs(s.TempDir);
    const std::string places = s.BookmarkFirefox3;
    const std::string copy = s.TempDir + "/" + std::filesystem::path(places).filename().string();
    if (!CopyPlacesFile(places, copy)) {
        s.Ui.ShowInfoMessage("Error: cannot access Firefox bookmark database");
        return;
    }
    s.CheckFile.FileName = copy;
    TSQLiteDatabase& database = *s.CheckFile.Database;
    TCloseDatabase closing(database);
    if (!database.SqliteOpen(copy)) {
        s.Ui.ShowInfoMessage("Cannot open DB");
        return;
    }
    ReadRows(database);
}
