/*
 * Checks that link check results outlive a program run. SaveLastStatus writes lines of URL, code
 * and text parted by tabs, LoadLastStatus reads them into Engine().LastStatusList, and adding a
 * row takes the first line of its URL out of that list. The order matters: the current source must
 * be set and the lines loaded before the rows are added, because a row gets its stored result at
 * the moment it is added. Rows and lines live in the global engine state, which Fresh resets to
 * play a program restart.
 */
#include "engine/sources/last_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QDir>
#include <QString>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "engine_test_env.h"
#include "foundation/file_io.h"

namespace {

// Gives each test an empty engine with its own data folder and collects the messages meant for the
// user in messages_, so a test can check both their text and their number.
class LastStatus : public ::testing::Test {
protected:
    void SetUp() override {
        // File retries call this function to wait. One that does nothing keeps the write failure
        // test from pausing. It is global, so TearDown puts the old one back.
        previousSleep_ = SetFileRetrySleep([](int) {});
        Fresh();
    }
    void TearDown() override { SetFileRetrySleep(previousSleep_); }

    // The engine as a new program run finds it, the data folder kept.
    void Fresh() {
        // The reset comes first, since the data folder, the message hook and the list set up below
        // belong to the new state. messages_ is a member of the fixture and keeps what earlier
        // runs in the same test reported.
        ResetEngineState();
        Engine().DataDir = env_.AppDataFolder();
        Engine().Ui.ShowInfoMessageHook = [this](std::string_view text) { messages_.emplace_back(text); };
        CreateBookmarkList();
    }

    // Adds a row at the end of the list. Without a code and a text the status fields are left
    // alone, so what they hold afterwards is what the look-up in AddBookmark found. This is how
    // the tests see a stored result arrive.
    static TBookmark* Add(const std::string& url, const std::string& code = "", const std::string& text = "") {
        AddBookmark("", url, "", "", "", "");
        TBookmark* b = BookmarkList()->Item(BookmarkList()->Count() - 1);
        // One of the two is enough, as a row may have a text but an empty code.
        if (!code.empty() || !text.empty()) {
            b->StatusCode = code;
            b->StatusText = text;
        }
        return b;
    }
    static std::pair<std::string, std::string> Status(int i) {
        const TBookmark* b = BookmarkList()->Item(i);
        return {b->StatusCode, b->StatusText};
    }

    std::string ChromeFile() const { return env_.AppDataFolder() + "/data/Chrome.dat"; }

    bvtest::EngineTestEnv env_;
    std::vector<std::string> messages_;
    TFileRetrySleep previousSleep_;
};

// A source that isn't a browser, an empty name and a browser name in lower case all give an empty
// file name, so names are matched exactly.
TEST_F(LastStatus, OnlyTheBrowsersHaveAFile) {
    const std::string data = env_.AppDataFolder() + "/data/";
    const std::pair<std::string_view, std::string> cases[] = {
        {kSourceChrome, data + "Chrome.dat"},
        {kSourceEdge, data + "Edge.dat"},
        {kSourceBrave, data + "Brave.dat"},
        {kSourceVivaldi, data + "Vivaldi.dat"},
        {kSourceFirefox, data + "Firefox3.dat"},
        {kSourceHtmlFile, ""},
        {kSourceWebsite, ""},
        {"", ""},
        {"google chrome", ""},
    };
    for (const auto& [source, file] : cases) EXPECT_EQ(LastStatusFileName(source), file) << source;
}

TEST_F(LastStatus, ResultsSurviveARunMatchedInOrder) {
    Engine().CurrentSource = std::string(kSourceChrome);
    Add("https://a.example/", "200", "OK");
    Add("https://dup.example/", "404", "file not found");
    Add("https://dup.example/", "200", "OK");
    // An empty code still gets its field: the line has two tabs in a row, and reading it back
    // gives "" and "OK" rather than a shifted text.
    Add("https://b.example/", "", "OK");
    SaveLastStatus(kSourceChrome);
    EXPECT_EQ(bvtest::ReadFileBytes(ChromeFile()),
              "https://a.example/\t200\tOK\r\n"
              "https://dup.example/\t404\tfile not found\r\n"
              "https://dup.example/\t200\tOK\r\n"
              "https://b.example/\t\tOK\r\n");
    EXPECT_TRUE(messages_.empty());

    // Plays the restart. The file stays on disk while the rows and the loaded lines are gone, so
    // every status below comes from the file.
    Fresh();
    Engine().CurrentSource = std::string(kSourceChrome);
    LoadLastStatus(kSourceChrome);
    // The rows come in another order than the lines. The first dup row takes 404, the second takes
    // 200, and the third finds nothing left. The address with HTTPS and A in capitals matches no
    // line, because URLs are compared with their case, so the plain a.example row added last still
    // finds its own.
    Add("https://dup.example/");
    Add("HTTPS://A.example/");
    Add("https://dup.example/");
    Add("https://dup.example/");
    Add("https://b.example/");
    Add("https://a.example/");
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(Status(0), (P{"404", "file not found"}));
    EXPECT_EQ(Status(1), (P{"", ""}));
    EXPECT_EQ(Status(2), (P{"200", "OK"}));
    EXPECT_EQ(Status(3), (P{"", ""}));
    EXPECT_EQ(Status(4), (P{"", "OK"}));
    EXPECT_EQ(Status(5), (P{"200", "OK"}));
    // Each of the four lines was used once and removed, so none is left over.
    EXPECT_TRUE(Engine().LastStatusList.Lines().empty());
}

TEST_F(LastStatus, NoLookupOutsideTheBrowserSources) {
    QDir().mkpath(QString::fromStdString(env_.AppDataFolder() + "/data"));
    bvtest::WriteFileBytes(ChromeFile(), "https://a.example/\t500\tError\r\nno tab here\r\n");
    Engine().CurrentSource = std::string(kSourceChrome);
    LoadLastStatus(kSourceChrome);
    // A line without a tab is kept in the list, though the look-ups below show it never gives a
    // result.
    EXPECT_EQ(Engine().LastStatusList.Lines(),
              (std::vector<std::string>{"https://a.example/\t500\tError", "no tab here"}));

    // Another source keeps the lines but neither loads nor uses them.
    Engine().CurrentSource = std::string(kSourceHtmlFile);
    // For a source without a status file the load leaves the list as it is, so the two Chrome
    // lines are still there after the look-ups.
    LoadLastStatus(kSourceHtmlFile);
    Add("https://a.example/");
    Add("no tab here");
    EXPECT_EQ(Status(0), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(Engine().LastStatusList.Lines().size(), 2u);

    // Back in Chrome, look-ups work again, yet the text of the line without a tab finds nothing.
    // The empty status here is due to the line and not to the source.
    Engine().CurrentSource = std::string(kSourceChrome);
    Add("no tab here");
    EXPECT_EQ(Status(2), (std::pair<std::string, std::string>{"", ""}));
}

// After a failed load the list has no rows. Writing that state on exit would wipe the results of
// every bookmark, so the save has to leave the file as it was.
TEST_F(LastStatus, AFailedLoadKeepsTheStoredResults) {
    QDir().mkpath(QString::fromStdString(env_.AppDataFolder() + "/data"));
    const std::string stored = "https://a.example/\t404\tfile not found\r\n";
    bvtest::WriteFileBytes(ChromeFile(), stored);
    Engine().CurrentSource = std::string(kSourceChrome);
    LoadLastStatus(kSourceChrome);
    LoadBookmarks();  // no file anywhere, the dialog is cancelled
    EXPECT_EQ(messages_, (std::vector<std::string>{"Error open file"}));
    SaveLastStatus(kSourceChrome);  // the exit save
    EXPECT_EQ(bvtest::ReadFileBytes(ChromeFile()), stored);
    // The message counted here is the one from the load; the skipped save adds none.
    EXPECT_EQ(messages_.size(), 1u);
}

// Both ways to block the write must lead to the same single message, once per save.
TEST_F(LastStatus, AWriteFailureTellsTheUser) {
    const std::string data = env_.AppDataFolder() + "/data";
    const std::string text = "Last check status could not be saved, probably you don't have write permission.";
    // A folder where the file belongs, and a file where the folder belongs.
    for (bool folderInPlaceOfFile : {true, false}) {
        // Clears what the round before put in the way. In the second round this is a folder named
        // Chrome.dat, which would otherwise keep data from being made as a plain file.
        QDir(QString::fromStdString(data)).removeRecursively();
        QDir().mkpath(QString::fromStdString(env_.AppDataFolder()));
        if (folderInPlaceOfFile)
            QDir().mkpath(QString::fromStdString(ChromeFile()));
        else
            bvtest::WriteFileBytes(data, "");
        messages_.clear();
        Engine().CurrentSource = std::string(kSourceChrome);
        // The list isn't emptied between rounds, so the second round saves two rows. Still one
        // message is expected, as it is given per save and not per row.
        Add("https://a.example/", "200", "OK");
        SaveLastStatus(kSourceChrome);
        EXPECT_EQ(messages_, (std::vector<std::string>{text})) << folderInPlaceOfFile;
    }
}

// Stored lines may carry the escapes of the bookmark file, while a loaded row has the decoded URL.
// Both forms must find their row, or old results would be lost, and the next save turns them all
// into the plain form.
TEST_F(LastStatus, ChromiumAddressesStoredEscapedFindTheirRowsAndAreWrittenPlain) {
    QDir().mkpath(QString::fromStdString(env_.AppDataFolder() + "/data"));
    // Earlier versions wrote a backslash before each quote and backslash;
    // the last line is in the plain form already.
    bvtest::WriteFileBytes(ChromeFile(),
                           "javascript:alert(\\\"hi\\\")\t404\tfile not found\r\n"
                           "javascript:s.split(/\\\\s/)\t\tnot checked\r\n"
                           "https://a.example/\t200\tOK\r\n"
                           "javascript:f(\"x\")\t500\tError\r\n");
    // The JSON text escapes quotes and backslashes once more, so row 2, written with two
    // backslashes before the s, has one in its URL after parsing.
    const std::string bookmarks = env_.Dir().File("Bookmarks");
    bvtest::WriteFileBytes(bookmarks, R"json({"roots": {"bookmark_bar": {"children": [)json"
                                      R"json({"name": "1", "type": "url", "url": "javascript:alert(\"hi\")"},)json"
                                      R"json({"name": "2", "type": "url", "url": "javascript:s.split(/\\s/)"},)json"
                                      R"json({"name": "3", "type": "url", "url": "https://a.example/"},)json"
                                      R"json({"name": "4", "type": "url", "url": "javascript:f(\"x\")"})json"
                                      R"json(], "name": "Bar", "type": "folder"}}})json");
    Engine().BookmarkChrome = bookmarks;
    Engine().CurrentSource = std::string(kSourceChrome);
    // The lines have to be in the list before LoadBookmarks adds the rows, as each row looks up
    // its result while it is added.
    LoadLastStatus(kSourceChrome);
    LoadBookmarks();
    ASSERT_EQ(BookmarkList()->Count(), 4);
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(BookmarkList()->Item(0)->Url(), R"(javascript:alert("hi"))");
    EXPECT_EQ(Status(0), (P{"404", "file not found"}));
    // The stored line has two backslashes before the s and the row's URL has one; they match only
    // after the line is unescaped. The empty code comes through as empty.
    EXPECT_EQ(Status(1), (P{"", "not checked"}));
    EXPECT_EQ(Status(2), (P{"200", "OK"}));
    // This line was never escaped. It holds bare quotes and must match as it stands.
    EXPECT_EQ(Status(3), (P{"500", "Error"}));
    EXPECT_TRUE(Engine().LastStatusList.Lines().empty());

    // The file now has one backslash in the second line and no backslash before the quotes.
    SaveLastStatus(kSourceChrome);
    EXPECT_EQ(bvtest::ReadFileBytes(ChromeFile()),
              "javascript:alert(\"hi\")\t404\tfile not found\r\n"
              "javascript:s.split(/\\s/)\t\tnot checked\r\n"
              "https://a.example/\t200\tOK\r\n"
              "javascript:f(\"x\")\t500\tError\r\n");
    EXPECT_TRUE(messages_.empty());
}

// The list after a save holds the lines just written, and serves look-ups
// from them; a stored text's lines are split as a text file's are.
TEST_F(LastStatus, TheListHoldsTheSavedLinesAndSplitsAStoredTextAsAFile) {
    Engine().CurrentSource = std::string(kSourceChrome);
    Add("https://a.example/", "200", "OK");
    Add("https://b.example/", "404", "file not found");
    SaveLastStatus(kSourceChrome);
    EXPECT_EQ(Engine().LastStatusList.Lines(),
              (std::vector<std::string>{"https://a.example/\t200\tOK", "https://b.example/\t404\tfile not found"}));
    // Take hands out code and text through these two and returns whether the URL had a line.
    std::string code;
    std::string text;
    EXPECT_TRUE(Engine().LastStatusList.Take("https://b.example/", code, text));
    EXPECT_EQ(code + "|" + text, "404|file not found");

    // Mixes the line ends on purpose. The byte order mark is dropped, a lone CR ends the first
    // line, a lone LF the second, the CR LF right after it makes an empty line, and the last line
    // counts without any line end.
    bvtest::WriteFileBytes(ChromeFile(), "\xEF\xBB\xBFu1\t1\tone\rno tab\n\r\nu2\t2\ttwo\r\nu1\t3\tthree");
    // The lines of the file replace those left from the save: b.example was taken, but a.example
    // was still in the list and is gone now.
    LoadLastStatus(kSourceChrome);
    EXPECT_EQ(Engine().LastStatusList.Lines(),
              (std::vector<std::string>{"u1\t1\tone", "no tab", "", "u2\t2\ttwo", "u1\t3\tthree"}));
    // u1 is stored twice, and each Take removes the line it returns. So the first call gives 1 and
    // the second 3, with the other lines kept in their order.
    EXPECT_TRUE(Engine().LastStatusList.Take("u1", code, text));
    EXPECT_EQ(code + "|" + text, "1|one");
    EXPECT_TRUE(Engine().LastStatusList.Take("u1", code, text));
    EXPECT_EQ(code + "|" + text, "3|three");
    EXPECT_EQ(Engine().LastStatusList.Lines(), (std::vector<std::string>{"no tab", "", "u2\t2\ttwo"}));
}

// Thousands of stored URLs, a third of them stored twice and many the
// beginning of others ("/1" of "/10"): every look-up takes the next line of
// exactly its own URL, in the stored order, whatever order they come in.
TEST_F(LastStatus, ManyStoredUrlsEachGiveTheirOwnLinesInOrder) {
    const int count = 3000;
    const auto url = [](int i) { return "https://site.example/" + std::to_string(i); };
    // The list gets 3000 first lines, 1000 second ones for each i divisible by 3, and one line
    // without a tab. All the second lines come after all the first ones, so the two of one URL lie
    // far apart.
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(url(i) + "\t" + std::to_string(200 + i % 300) + "\tfirst");
    for (int i = 0; i < count; i += 3) lines.push_back(url(i) + "\t500\tsecond");
    lines.push_back("no tab here");
    Engine().CurrentSource = std::string(kSourceChrome);
    // Fills the list directly, without a file. LookupLastStatus uses it only for a browser source,
    // which is why the source is set first.
    Engine().LastStatusList.Assign(lines);

    std::vector<int> order;
    for (int i = 0; i < count; ++i) order.push_back(i);
    // The fixed seed repeats the same order in every run, so a failure can be reproduced.
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    using P = std::pair<std::string, std::string>;
    const auto lookup = [](const std::string& u) {
        // The start values show that a look-up without a match empties both outputs instead of
        // leaving them untouched.
        P status{"x", "x"};
        LookupLastStatus(u, status.first, status.second);
        return status;
    };
    for (int i : order) EXPECT_EQ(lookup(url(i)), (P{std::to_string(200 + i % 300), "first"})) << i;
    for (int i : order) {
        // The first pass used one line of each URL. For i = 3 a second line is left and gives 500,
        // for i = 4 nothing is. The look-up after that must be empty for both.
        const P second = i % 3 == 0 ? P{"500", "second"} : P{"", ""};
        EXPECT_EQ(lookup(url(i)), second) << i;
        EXPECT_EQ(lookup(url(i)), (P{"", ""})) << i;
    }
    // This is the beginning of every stored URL but equal to none, so it finds nothing.
    EXPECT_EQ(lookup("https://site.example/"), (P{"", ""}));
    EXPECT_EQ(lookup("no tab here"), (P{"", ""}));
    EXPECT_EQ(Engine().LastStatusList.Lines(), (std::vector<std::string>{"no tab here"}));
}

}  // namespace
