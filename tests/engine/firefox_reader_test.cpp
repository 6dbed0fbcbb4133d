/*
 * Drives the Firefox bookmark reader against real SQLite files built in a test directory and
 * compares the rows it leaves in the bookmark list and the grid. A test points
 * Engine().BookmarkFirefox3 at a places.sqlite, or at nothing usable, runs the reader, and checks
 * rows, messages, dialog requests and the copy in the temp folder. The reader works on that copy,
 * so several tests also compare the source files or the state of the copy. Results add up in
 * shared engine state, so a second load within a test needs ClearBookmarks first if the earlier
 * one gave rows.
 */
#include "engine/sources/firefox_reader.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "engine/sources/sqlite_database.h"
#include "engine_test_env.h"
#include "foundation/file_queries.h"
#include "support/places_fixture.h"
#include "platform/special_folders.h"
#include "support/main_window_grid.h"

namespace {

using bvtest::PlacesRows;

// One loaded bookmark seen from both sides: folder and placesId come from the bookmark list, the
// other fields from the grid's cells. The folder is TAB-separated in the list, while path is the
// same chain shown with backslashes.
struct Row {
    std::string folder, path, innerFolder, name, placesId, url;
};

// Routes the engine's messages and file dialog into vectors, so a test can check what the user
// would have seen and in which order. dialogAnswer_ starts empty, which stands for a dialog closed
// without a choice.
class FirefoxReader : public ::testing::Test {
protected:
    void SetUp() override {
        grid_.Bind(Engine().Ui);
        // SetUp only sets the path of the temp folder and creates nothing there. One test relies
        // on this to put a plain file in its place before the reader runs.
        Engine().TempDir = env_.Dir().File("data/temp");
        Engine().Ui.ShowInfoMessageHook = [this](std::string_view text) { messages_.emplace_back(text); };
        Engine().Ui.OpenFileDialogHook = [this](std::string_view folder, std::string_view filter) {
            // Folder and filter are joined with a bar. The filter holds a bar of its own, so an
            // expected entry has three parts.
            dialogs_.push_back(std::string(folder) + "|" + std::string(filter));
            return dialogAnswer_;
        };
    }
    // The copy round hook is set outside the fixture and its lambdas capture the test object.
    // Without this reset a later test could call into a fixture that is already destroyed.
    void TearDown() override { SetFirefoxCopyRoundHook(nullptr); }

    // A profile folder with places.sqlite made of the roots and the rows.
    std::string MakeProfile(const std::string& name, const PlacesRows& rows) {
        const std::string folder = env_.Dir().File(name);
        QDir().mkpath(QString::fromStdString(folder));
        const std::string places = folder + "/places.sqlite";
        // An empty string means that the database was made; otherwise the text is shown in the
        // failure. EXPECT is used because the ASSERT macros cannot return from a function with a
        // result.
        EXPECT_EQ(bvtest::CreatePlacesDb(places, rows.Sql()), "");
        return places;
    }

    // Pairs grid row i with list item i, so it holds only while both are in the same order and no
    // sorting or filtering has moved grid rows.
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        const TGridColumns& c = grid_.Columns;
        for (int i = 0; i < grid_.GetCount(); ++i) {
            IResultGridRow* r = grid_.GetItem(i);
            const TBookmark* b = BookmarkList()->Item(i);
            rows.push_back({b->Folder, r->GetCellText(c.colAbsolutePath), r->GetCellText(c.colFolder),
                            r->GetCellText(c.colName), b->PlacesId, r->GetCellText(c.colUrl)});
        }
        return rows;
    }
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (const Row& r : Rows()) urls.push_back(r.url);
        return urls;
    }
    // Where the reader puts its working copy; the log copy lies beside it with "-wal" added.
    std::string Copy() const { return Engine().TempDir + "/places.sqlite"; }

    bvtest::EngineTestEnv env_;
    bvtest::MainWindowGrid grid_;
    std::vector<std::string> messages_;
    std::vector<std::string> dialogs_;
    std::string dialogAnswer_;
};

TEST_F(FirefoxReader, FoldersNamesAndWhichLinksAreKept) {
    // Folder takes id, parent and title; Bookmark takes id, parent, places id, address and title.
    // Parents are text so that odd values can be stored. Of the rows below, those with ftp,
    // javascript and place addresses are dropped, and so is the https link directly under tags
    // (parent 4), while file and plain path entries under tags are kept.
    PlacesRows rows;
    rows.Roots()
        .Folder(10, "2", "A")
        .Folder(11, "10", "B")
        .Folder(12, "4", "x")
        .Folder(13, "998", "C")
        .Bookmark(100, "3", 1100, "https://t.test/", "T")
        .Bookmark(101, "11", 1101, "https://b.test/", "In B")
        .Bookmark(102, "4", 1102, "https://tag.test/", "tagged")
        .Bookmark(103, "12", 1103, "file:///home/u/doc.txt", "doc")
        .Bookmark(104, "3", 1104, "ftp://f.test/", "ftp")
        .Bookmark(105, "3", 1105, "javascript:void(0)", "js")
        .Bookmark(106, "3", 1106, "place:sort=8", "recent")
        .Bookmark(107, "5", 1107, "http://n.test/", std::nullopt)
        .Bookmark(108, "999", 1108, "https://orphan.test/", "orphan")
        .Bookmark(109, "13", 1109, "https://c.test/", "in C")
        .Bookmark(110, "12a", 1110, "https://digits.test/", "12a")
        .Bookmark(111, "3\" OR \"1\"=\"1", 1111, "https://or.test/", "or")
        .Bookmark(112, "0\" OR id=\"3", 1112, "https://id.test/", "id")
        .Bookmark(113, "5\"", 1113, "https://quote.test/", "quote")
        .Bookmark(114, "5", 1114, "/home/u/plain.txt", "posix")
        .Bookmark(115, "4", 1115, "/home/u/tagged.txt", "posix tagged");
    // A chain of 25 folders below the menu, f1 outermost.
    for (int i = 1; i <= 25; ++i) rows.Folder(200 + i, std::to_string(i == 1 ? 2 : 199 + i), "f" + std::to_string(i));
    // Folder f1 has id 201 and parent 2, f2 has id 202 and parent 201, and so on, so parent 225 is
    // f25, the innermost folder.
    rows.Bookmark(300, "225", 1300, "https://deep.test/", "deep");
    Engine().BookmarkFirefox3 = MakeProfile("profile", rows);
    Engine().CurrentSource = std::string(kSourceFirefox);

    LoadBookmarks();

    // The climb from a bookmark to the root stops after 20 folders. From f25 that reaches f6, so
    // f1 to f5 and the menu are missing from the expected path, and it has no leading separator.
    std::string deep;
    for (int i = 6; i <= 25; ++i) deep += (i == 6 ? "" : "\t") + std::string("f") + std::to_string(i);
    std::string deepPath;
    for (int i = 6; i <= 25; ++i) deepPath += "\\f" + std::to_string(i);
    // A leading TAB comes from the untitled root above menu, toolbar and unfiled; paths under tags
    // have none. An unknown parent such as 999 gives an empty folder, while folder 13, whose own
    // parent 998 is unknown, still gives "C". Parents like "12a" or those with quotes must match
    // no folder: neither be cut to the number 12 nor change the query. A missing title becomes an
    // empty name.
    const std::vector<Row> expected = {
        {"\ttoolbar", "\\toolbar", "toolbar", "T", "1100", "https://t.test/"},
        {"\tmenu\tA\tB", "\\menu\\A\\B", "B", "In B", "1101", "https://b.test/"},
        {"tags\tx", "tags\\x", "x", "doc", "1103", "file:///home/u/doc.txt"},
        {"\tunfiled", "\\unfiled", "unfiled", "", "1107", "http://n.test/"},
        {"", "", "", "orphan", "1108", "https://orphan.test/"},
        {"C", "C", "C", "in C", "1109", "https://c.test/"},
        {"", "", "", "12a", "1110", "https://digits.test/"},
        {"", "", "", "or", "1111", "https://or.test/"},
        {"", "", "", "id", "1112", "https://id.test/"},
        {"", "", "", "quote", "1113", "https://quote.test/"},
        {"\tunfiled", "\\unfiled", "unfiled", "posix", "1114", "/home/u/plain.txt"},
        {"tags", "tags", "tags", "posix tagged", "1115", "/home/u/tagged.txt"},
        {deep, deepPath.substr(1), "f25", "deep", "1300", "https://deep.test/"},
    };
    const std::vector<Row> got = Rows();
    // Stops here on a different count, since the loop below indexes both vectors with the same i.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].folder, expected[i].folder) << expected[i].url;
        EXPECT_EQ(got[i].path, expected[i].path) << expected[i].url;
        EXPECT_EQ(got[i].innerFolder, expected[i].innerFolder) << expected[i].url;
        EXPECT_EQ(got[i].name, expected[i].name) << expected[i].url;
        EXPECT_EQ(got[i].placesId, expected[i].placesId) << expected[i].url;
        EXPECT_EQ(got[i].url, expected[i].url);
    }
    EXPECT_EQ(messages_, std::vector<std::string>{});
    EXPECT_EQ(Engine().CheckFile.FileName, Copy());
    // The copy's name stays known after the load, but its connection must be closed.
    EXPECT_EQ(Engine().CheckFile.Database->Handle(), nullptr);
}

// A running Firefox: its rows lie only in the write-ahead log of a database
// that another process holds open.
TEST_F(FirefoxReader, ReadsTheRowsThatARunningBrowserKeepsInItsLog) {
    PlacesRows rows;
    rows.Roots().Folder(10, "2", "A");
    // Even numbers go to the toolbar and odd ones to folder A, so rows 0 and 1 below show one
    // folder of each kind.
    for (int i = 0; i < 50; ++i)
        rows.Bookmark(100 + i, i % 2 ? "10" : "3", 1000 + i, "https://log" + std::to_string(i) + ".test/", "b");
    const std::string folder = env_.Dir().File("running");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string places = folder + "/places.sqlite";
    const std::string sqlFile = env_.Dir().File("rows.sql");
    bvtest::WriteFileBytes(sqlFile, rows.Sql());

    QProcess browser;
    // Its input ends also when an assertion leaves early.
    struct EndInput {
        QProcess& p;
        ~EndInput() {
            p.closeWriteChannel();
            p.waitForFinished(30000);
        }
    } endInput{browser};
    browser.start(QStringLiteral(BV_FIREFOX_WAL_WRITER),
                  {QString::fromStdString(places), QString::fromStdString(sqlFile)});
    ASSERT_TRUE(browser.waitForStarted());
    // The writer reports "ready" once its rows are written. Reading earlier could find a database
    // that is still incomplete.
    while (!browser.canReadLine())
        ASSERT_TRUE(browser.waitForReadyRead(30000)) << browser.readAllStandardError().data();
    ASSERT_EQ(browser.readLine().trimmed(), "ready");
    // Without a filled log the test would pass for a reader that ignores the log, so this is a
    // precondition and not a result.
    ASSERT_GT(GetFileSizeOf(places + "-wal"), 0);

    // Snapshots of the database, its log and its shared memory file. Comparing them after the load
    // shows that the reader changed nothing in a profile that is in use.
    const std::string before[] = {bvtest::ReadFileBytes(places), bvtest::ReadFileBytes(places + "-wal"),
                                  bvtest::ReadFileBytes(places + "-shm")};
    Engine().BookmarkFirefox3 = places;
    ReadFirefoxBookmarks();
    EXPECT_EQ(grid_.GetCount(), 50);
    ASSERT_GE(grid_.GetCount(), 2);
    EXPECT_EQ(Rows()[0].folder, "\ttoolbar");
    EXPECT_EQ(Rows()[1].folder, "\tmenu\tA");
    EXPECT_EQ(bvtest::ReadFileBytes(places), before[0]);
    EXPECT_EQ(bvtest::ReadFileBytes(places + "-wal"), before[1]);
    EXPECT_EQ(bvtest::ReadFileBytes(places + "-shm"), before[2]);

    // The database file alone holds no row: the fixture keeps them in the log.
    const std::string mainOnly = env_.Dir().File("main-only");
    QDir().mkpath(QString::fromStdString(mainOnly));
    bvtest::WriteFileBytes(mainOnly + "/places.sqlite", before[0]);
    Engine().BookmarkFirefox3 = mainOnly + "/places.sqlite";
    // The 50 rows of the first load would otherwise still be in the grid and hide that this one
    // adds none.
    ClearBookmarks();
    ReadFirefoxBookmarks();
    EXPECT_EQ(grid_.GetCount(), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{});

    browser.closeWriteChannel();
    EXPECT_TRUE(browser.waitForFinished(30000));
    EXPECT_EQ(browser.exitCode(), 0);

    // Another profile without a log, while an earlier load left a log copy
    // behind: that log must not be replayed against the other database.
    bvtest::WriteFileBytes(Copy() + "-wal", before[1]);
    Engine().BookmarkFirefox3 =
        MakeProfile("other", PlacesRows().Roots().Bookmark(100, "5", 1000, "https://own.test/", "own"));
    ClearBookmarks();
    ReadFirefoxBookmarks();
    EXPECT_EQ(Urls(), std::vector<std::string>{"https://own.test/"});
}

// A browser that writes between the copy of the database and the copy of its
// log: the reader copies all again, at most three times.
class FirefoxCopyRounds : public FirefoxReader {
protected:
    // Leaves a live connection whose database file holds only the schema while the first bookmark
    // lies in the log. The connection must stay open during the test, because SQLite checkpoints
    // and removes the log when the last connection closes.
    void SetUp() override {
        FirefoxReader::SetUp();
        const std::string folder = env_.Dir().File("live");
        QDir().mkpath(QString::fromStdString(folder));
        places_ = folder + "/places.sqlite";
        ASSERT_EQ(sqlite3_open(places_.c_str(), &live_), SQLITE_OK);
        // The checkpoint moves the schema into the database file and empties the log. Automatic
        // checkpoints are then turned off, so later writes stay in the log until Write asks for a
        // checkpoint.
        ASSERT_EQ(bvtest::ExecSql(live_, "PRAGMA journal_mode=WAL;" + std::string(bvtest::kPlacesSchema) +
                                             "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint=0;"),
                  "");
        ASSERT_EQ(bvtest::ExecSql(live_, PlacesRows().Roots().Bookmark(100, "3", 1000, "https://a.test/", "a").Sql()),
                  "");
        Engine().BookmarkFirefox3 = places_;
    }
    // Also runs when an assertion in SetUp ended it early; live_ starts as null for that case, and
    // sqlite3_close does nothing with null.
    void TearDown() override {
        sqlite3_close(live_);
        FirefoxReader::TearDown();
    }
    // Adds one bookmark as the browser would, with ids offset by the round so that they do not
    // meet the first bookmark's 100 and 1000. With checkpoint set, the log's content moves into
    // the database file and the log shrinks to nothing; without it the log only grows.
    void Write(int round, bool checkpoint) {
        const std::string url = "https://round" + std::to_string(round) + ".test/";
        ASSERT_EQ(bvtest::ExecSql(live_, PlacesRows().Bookmark(100 + round, "3", 1000 + round, url, "r").Sql() +
                                             (checkpoint ? "PRAGMA wal_checkpoint(TRUNCATE);" : "")),
                  "");
    }

    std::string places_;
    sqlite3* live_ = nullptr;
    std::vector<int> rounds_;
};

TEST_F(FirefoxCopyRounds, ACheckpointBetweenTheCopiesCopiesAgain) {
    SetFirefoxCopyRoundHook([this](int round) {
        rounds_.push_back(round);
        // The database copy of round 1 has only the schema, and after this checkpoint the log is
        // empty, so that pair would lose both bookmarks. Round 2 sees no further change and ends
        // the copying.
        if (round == 1) Write(round, true);
    });
    ReadFirefoxBookmarks();
    EXPECT_EQ(rounds_, (std::vector<int>{1, 2}));
    EXPECT_EQ(Urls(), (std::vector<std::string>{"https://a.test/", "https://round1.test/"}));
}

TEST_F(FirefoxCopyRounds, StopsAfterThreeRoundsWithTheLastCopy) {
    SetFirefoxCopyRoundHook([this](int round) {
        rounds_.push_back(round);
        // Writing in each round means that no round finds the files unchanged, so only the limit
        // ends the loop. The row of round 3 is still read, since the log is copied after the hook
        // has run.
        Write(round, false);
    });
    ReadFirefoxBookmarks();
    EXPECT_EQ(rounds_, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Urls(), (std::vector<std::string>{"https://a.test/", "https://round1.test/", "https://round2.test/",
                                                "https://round3.test/"}));
    EXPECT_EQ(messages_, std::vector<std::string>{});
}

TEST_F(FirefoxReader, TheDialogIsAskedWhenNoDatabaseIsKnown) {
    Engine().BookmarkFirefox3 = env_.Dir().File("gone/places.sqlite");
    ReadFirefoxBookmarks();
    EXPECT_EQ(dialogs_, std::vector<std::string>{GetAppDataFolder() + "|Bookmarks (places.sqlite)|places.sqlite"});
    EXPECT_EQ(messages_, std::vector<std::string>{"Error open file"});
    // A setting that leads to no file is cleared, not kept for the next load.
    EXPECT_EQ(Engine().BookmarkFirefox3, "");
    EXPECT_FALSE(MyFileExists(Copy()));

    // The dialog's answer is used and kept.
    dialogAnswer_ = MakeProfile("chosen", PlacesRows().Roots().Bookmark(100, "3", 1000, "https://c.test/", "c"));
    messages_.clear();
    ReadFirefoxBookmarks();
    EXPECT_EQ(Engine().BookmarkFirefox3, dialogAnswer_);
    EXPECT_EQ(Urls(), std::vector<std::string>{"https://c.test/"});
    EXPECT_EQ(messages_, std::vector<std::string>{});

    // A known database is not asked for again.
    ClearBookmarks();
    ReadFirefoxBookmarks();
    // Two requests in total, from the first two loads; the third used the kept path.
    EXPECT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(Urls(), std::vector<std::string>{"https://c.test/"});
}

TEST_F(FirefoxReader, TheProfileIsSearchedForAndKept) {
    // A profiles folder without a database: the dialog opens there.
    QDir().mkpath(QString::fromStdString(env_.Home() + "/.mozilla/firefox"));
    ReadFirefoxBookmarks();
    EXPECT_EQ(dialogs_,
              std::vector<std::string>{env_.Home() + "/.mozilla/firefox|Bookmarks (places.sqlite)|places.sqlite"});
    EXPECT_EQ(messages_, std::vector<std::string>{"Error open file"});

    // A setting that names no file any more gives way to the search.
    const std::string places = MakeProfile("home/.mozilla/firefox/abc.default-release",
                                           PlacesRows().Roots().Bookmark(100, "3", 1000, "https://p.test/", "p"));
    // Setting and search now disagree: the setting names a missing file, the test's home folder
    // holds a profile. The search must win without a second dialog.
    Engine().BookmarkFirefox3 = env_.Dir().File("moved/places.sqlite");
    messages_.clear();
    ReadFirefoxBookmarks();
    EXPECT_EQ(Engine().BookmarkFirefox3, places);
    EXPECT_EQ(Urls(), std::vector<std::string>{"https://p.test/"});
    EXPECT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(messages_, std::vector<std::string>{});
}

TEST_F(FirefoxReader, AFileInPlaceOfTheTempFolderCannotTakeTheCopy) {
    Engine().BookmarkFirefox3 = MakeProfile("p", PlacesRows().Roots());
    // Creates only the parent folder, so that the next line can put a file where the temp folder
    // should be.
    QDir().mkpath(QString::fromStdString(env_.Dir().File("data")));
    bvtest::WriteFileBytes(Engine().TempDir, "a file");
    ReadFirefoxBookmarks();
    EXPECT_EQ(messages_, std::vector<std::string>{"Error: cannot access Firefox bookmark database"});
    EXPECT_EQ(bvtest::ReadFileBytes(Engine().TempDir), "a file");
}

TEST_F(FirefoxReader, ATextFileIsNoDatabase) {
    const std::string folder = env_.Dir().File("text");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string text = "This is no database, only a text of some length.\n";
    bvtest::WriteFileBytes(folder + "/places.sqlite", text);
    Engine().BookmarkFirefox3 = folder + "/places.sqlite";
    ReadFirefoxBookmarks();
    EXPECT_EQ(messages_, std::vector<std::string>{"Cannot open DB"});
    // The copy is made before the content is judged, so it exists and equals the source byte for
    // byte. The failed open must neither alter it nor leave a journal beside it.
    EXPECT_EQ(bvtest::ReadFileBytes(Copy()), text);
    EXPECT_FALSE(MyFileExists(Copy() + "-journal"));
    EXPECT_EQ(Engine().CheckFile.Database->Handle(), nullptr);
    EXPECT_EQ(grid_.GetCount(), 0);
}

// A damaged page late in the file: the rows before it stay, the error leaves
// the reader and the database is closed.
TEST_F(FirefoxReader, ADamagedCopyEndsTheReadingWithAnError) {
    PlacesRows rows;
    rows.Roots();
    const std::string padding(300, 'p');
    // 400 titles of 300 bytes make about 120,000 bytes, above the 102,400 checked below, so the
    // bookmark rows spread over many pages of 1024 bytes.
    for (int i = 0; i < 400; ++i)
        rows.Bookmark(100 + i, "3", 1000 + i, "https://d" + std::to_string(i) + ".test/", padding);
    const std::string folder = env_.Dir().File("damaged");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string places = folder + "/places.sqlite";
    ASSERT_EQ(bvtest::CreatePlacesDb(places, rows.Sql(), "PRAGMA page_size=1024;"), "");
    std::string bytes = bvtest::ReadFileBytes(places);
    ASSERT_GT(bytes.size(), 100u * 1024);
    // The last pages hold the last bookmark rows.
    bytes.replace(bytes.size() - 2048, 2048, std::string(2048, '\xff'));
    bvtest::WriteFileBytes(places, bytes);
    Engine().BookmarkFirefox3 = places;

    bool thrown = false;
    try {
        ReadFirefoxBookmarks();
    } catch (const ESQLiteFetchRowException& e) {
        thrown = true;
        // Code 11 is SQLite's SQLITE_CORRUPT.
        EXPECT_EQ(std::string(e.what()), "Error in FetchRow (#11)");
    } catch (const ESQLiteException&) {
        // Another SQLite error also counts as the expected end; only a fetch error has its text
        // checked.
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    // The bounds are loose because the number of rows read before the damage depends on how SQLite
    // lays out the pages.
    EXPECT_GT(grid_.GetCount(), 10);
    EXPECT_LT(grid_.GetCount(), 400);
    EXPECT_EQ(Engine().CheckFile.Database->Handle(), nullptr);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
