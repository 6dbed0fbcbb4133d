#include "engine/sources/file_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "engine_test_env.h"
#include "foundation/string_routines.h"
#include "support/main_window_grid.h"
#include "support/main_window_recorder.h"
#include "support/test_support.h"

namespace {

constexpr std::string_view kHtmlFilter = "HTML (*.htm,*.html)|*.htm;*.html";
constexpr std::string_view kCsvFilter = "CSV (*.csv,*.txt)|*.csv;*.txt";
constexpr std::string_view kTabFilter = "tab-delimited file (*.dat,*.txt)|*.dat;*.txt";
constexpr std::string_view kTextFilter = "Text (*.txt)|*.txt";

// What a loaded row shows.
struct Row {
    std::string url, name, folder, path;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.url << " | " << r.name << " | " << r.folder << " | " << r.path << "}";
}

struct TableCase {
    std::string text;
    int index;
    std::vector<std::pair<std::string, std::string>> rows;  // URL, name
};

class FileReaders : public ::testing::Test {
protected:
    void SetUp() override {
        grid_.Bind(Engine().Ui);
        Engine().Ui.MainWindow = &window_;
        Engine().Ui.OpenFileDialogHook = [this](std::string_view folder, std::string_view filter) {
            dialogs_.emplace_back(std::string(folder), std::string(filter));
            return answer_;
        };
        Engine().Ui.ShowInfoMessageHook = [this](std::string_view text) { messages_.emplace_back(text); };
        Engine().Ui.FieldIndexHook = [this](std::string_view source) {
            fieldAsked_.emplace_back(source);
            // The column dialog lists the fields of the loaded text.
            EXPECT_FALSE(Engine().CheckFile.Text.empty());
            return fieldIndex_;
        };
    }

    std::string Write(const std::string& name, const std::string& body) const {
        const std::string file = env_.Dir().File(name);
        bvtest::WriteFileBytes(file, body);
        return file;
    }

    // Loads the source with the dialog answering `file`; the rows in list
    // order, the folder as the list holds it, the path as the grid shows it.
    std::vector<Row> Load(std::string_view source, const std::string& file) {
        answer_ = file;
        Engine().CurrentSource = std::string(source);
        LoadBookmarks();
        std::vector<Row> rows;
        const TBookmarkList* list = BookmarkList();
        for (int i = 0; i < list->Count(); ++i) {
            const TBookmark* b = list->Item(i);
            rows.push_back({b->Url(), b->Name, b->Folder, grid_.Row(i)->GetCellText(grid_.Columns.colAbsolutePath)});
        }
        EXPECT_EQ(grid_.GetCount(), list->Count());
        return rows;
    }

    std::vector<Row> LoadText(std::string_view source, const std::string& body, const std::string& name) {
        return Load(source, Write(name, body));
    }

    // Each case loaded as a file with its field index: its rows' URL and name.
    void ExpectTable(std::string_view source, const std::vector<TableCase>& cases) {
        for (const TableCase& k : cases) {
            fieldIndex_ = k.index;
            std::vector<std::pair<std::string, std::string>> got;
            for (const Row& r : LoadText(source, k.text, "table.txt")) {
                got.emplace_back(r.url, r.name);
                EXPECT_EQ(r.folder, "");
            }
            EXPECT_EQ(got, k.rows) << testing::PrintToString(k.text) << " field " << k.index;
        }
    }

    bvtest::EngineTestEnv env_;
    bvtest::MainWindowGrid grid_;
    bvtest::InMemoryMainWindow window_;
    std::string answer_;
    int fieldIndex_ = 0;
    std::vector<std::pair<std::string, std::string>> dialogs_;
    std::vector<std::string> messages_;
    std::vector<std::string> fieldAsked_;
};

// A browser's bookmark export as the browsers write it, indented with TABs
// and blanks, one line in lower case, one without "<" after its A tag.
std::string NetscapeFile(const std::string& eol, bool doNotEdit = true) {
    const std::vector<std::string> lines = {
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
        "<!-- This is an automatically generated file.",
        "     It will be read and overwritten.",
        doNotEdit ? "     DO NOT EDIT! -->" : "     -->",
        R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">)",
        "<TITLE>Bookmarks</TITLE>",
        "<H1>Bookmarks</H1>",
        "<DL><p>",
        "\t<DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">Bar</H3>",
        "\t<DL><p>",
        "\t\t<DT><A HREF=\"https://a.test/one\" ADD_DATE=\"1700000002\">One &amp; only</A>",
        "  \t  <DT><H3 ADD_DATE=\"1700000003\">Tech</H3>",
        "\t\t<DL><p>",
        "\t\t\t<dt><a href=\"https://b.test/low\">lower case</a>",
        "\t\t\t<DT><A HREF=\"https://c.test/open\" ADD_DATE=\"1\">Open title",
        "\t\t</DL><p>",
        "\t\t<DT><A HREF=\"https://d.test/back\">Back in Bar</A>  ",
        "\t</DL><p>",
        "    <DT><A HREF=\"https://e.test/top\">Top</A>",
        "</DL><p>",
    };
    std::string text;
    for (const std::string& line : lines) text += line + eol;
    return text;
}

TEST_F(FileReaders, NetscapeExportKeepsFoldersAndTitlesAsWritten) {
    const std::vector<Row> expected = {
        {"https://a.test/one", "One &amp; only", "Bar", "Bar"},
        {"https://b.test/low", "lower case", "Bar\tTech", "Bar\\Tech"},
        {"https://c.test/open", "Open title", "Bar\tTech", "Bar\\Tech"},
        {"https://d.test/back", "Back in Bar", "Bar", "Bar"},
        {"https://e.test/top", "Top", "", ""},
    };
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        messages_.clear();
        EXPECT_EQ(LoadText(kSourceHtmlFile, NetscapeFile(eol), "bookmarks.html"), expected);
        EXPECT_TRUE(messages_.empty());
        EXPECT_TRUE(grid_.IsColumnVisible(grid_.Columns.colAbsolutePath));
    }
    EXPECT_EQ(dialogs_.front(), std::make_pair(std::string(), std::string(kHtmlFilter)));
}

// The same bookmarks as Firefox and Chromium export them: each address is
// the browser's own, the titles and folder names stay as written.
TEST_F(FileReaders, BrowserExportsGiveTheBrowsersOwnAddresses) {
    const std::string data = std::string(std::getenv("BV_TEST_SOURCE_DIR")) + "/engine/data/";
    const std::string urls[] = {"https://www.example.org/search?q=caf%C3%A9&lang=en&page=2",
                                "https://www.example.org/shop?item=7&ref=mail",
                                "https://www.example.org/a?b=%26amp%3B&c=1", "https://www.example.org/plain",
                                R"(javascript:void(document.title="x"))"};
    const std::string names[] = {"Search &quot;caf\xC3\xA9&quot; &amp; more", "Tom&#39;s shop", "Encoded &lt;b&gt;",
                                 "Plain", "Set title"};
    struct Case {
        const char* file;
        std::string shops;  // the folder of the first three
        std::string bar;    // the folder of the last two
    };
    for (const Case& k : {Case{"firefox_export.html", "Shops &amp; Search", "Bookmarks Toolbar"},
                          Case{"chromium_export.html", "Bookmarks bar\tShops &amp; Search", "Bookmarks bar"}}) {
        std::vector<Row> expected;
        for (std::size_t i = 0; i < std::size(urls); ++i) {
            const std::string& folder = i < 3 ? k.shops : k.bar;
            expected.push_back({urls[i], names[i], folder, ReplaceChar(folder, '\t', '\\')});
        }
        Engine().CmdLineFile = data + k.file;
        EXPECT_EQ(Load(kSourceHtmlFile, ""), expected) << k.file;
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FileReaders, ExportWithoutItsWarningIsReadAsAPage) {
    const std::vector<Row> rows = LoadText(kSourceHtmlFile, NetscapeFile("\n", false), "bookmarks.html");
    const std::vector<Row> expected = {
        {"https://a.test/one", "https://a.test/one", R"(<A HREF="https://a.test/one" ADD_DATE="1700000002">)",
         R"(<A HREF="https://a.test/one" ADD_DATE="1700000002">)"},
        {"https://b.test/low", "https://b.test/low", R"(<a href="https://b.test/low">)",
         R"(<a href="https://b.test/low">)"},
        {"https://c.test/open", "https://c.test/open", R"(<A HREF="https://c.test/open" ADD_DATE="1">)",
         R"(<A HREF="https://c.test/open" ADD_DATE="1">)"},
        {"https://d.test/back", "https://d.test/back", R"(<A HREF="https://d.test/back">)",
         R"(<A HREF="https://d.test/back">)"},
        {"https://e.test/top", "https://e.test/top", R"(<A HREF="https://e.test/top">)",
         R"(<A HREF="https://e.test/top">)"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(window_.updateSourceCaptionCalls, 1);
}

TEST_F(FileReaders, NetscapeMarksAreAllNeeded) {
    const std::string all = "<!doctype NETSCAPE-Bookmark-file-1>\n<Title>Bookmarks</TITLE> Do Not Edit! <dL><Dt>";
    EXPECT_TRUE(IsNetscapeBookmarkFile(all));
    EXPECT_TRUE(
        IsNetscapeBookmarkFile("<dt><dl>do not edit!<title>bookmarks</title><!DOCTYPE netscape-bookmark-file-1>"));
    for (const std::string mark :
         {"<!doctype NETSCAPE-Bookmark-file-1>", "<Title>Bookmarks</TITLE>", "Do Not Edit!", "<dL>", "<Dt>"}) {
        std::string text = all;
        text.erase(text.find(mark), mark.size());
        EXPECT_FALSE(IsNetscapeBookmarkFile(text)) << mark;
    }
}

TEST_F(FileReaders, PageGivesEachLinkOnceWithTheTagItWasFoundIn) {
    const std::string page = R"html(<html><head>
<link rel="stylesheet" href="css/site.css">
<script src="js/app.js"></script>
</head><body>
<a href="https://x.test/Page">first</a>
<a href="https://x.test/Page">again</a>
<a href="HTTPS://X.TEST/page">other case</a>
<a href="b.html?x=1#y">local</a>
<img src="">
<img src="pic.png?v=2">
<a href="javascript:void(0)">js</a>
<a href="JavaScript:go()">js</a>
<form action="send.cgi"><input type="submit"></form>
<map><area href="area.html"></map>
<iframe src="frame.html"></iframe>
</body></html>)html";
    const std::string file = Write("page.html", page);
    const std::string dir = "file://" + env_.Dir().Path() + "/";
    const std::vector<Row> rows = Load(kSourceHtmlFile, file);
    std::vector<std::string> urls, names;
    for (const Row& r : rows) {
        urls.push_back(r.url);
        names.push_back(r.name);
    }
    EXPECT_EQ(urls, (std::vector<std::string>{dir + "css/site.css", dir + "js/app.js", "https://x.test/Page",
                                              dir + "b.html", dir + "pic.png", dir + "area.html", dir + "frame.html"}));
    EXPECT_EQ(names, (std::vector<std::string>{"css/site.css", "js/app.js", "https://x.test/Page", "b.html?x=1#y",
                                               "pic.png?v=2", "area.html", "frame.html"}));
    // The tags show the targets as written, not as resolved.
    EXPECT_EQ(rows[0].folder, R"(<link rel="stylesheet" href="css/site.css">)");
    EXPECT_EQ(rows[1].path, R"(<script src="js/app.js">)");
    EXPECT_EQ(rows[2].path, R"(<a href="https://x.test/Page">)");
    EXPECT_EQ(rows[4].path, R"(<img src="pic.png?v=2">)");
    EXPECT_EQ(rows[5].path, R"(<area href="area.html">)");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FileReaders, RelativeTargetsFollowTheBaseElement) {
    const std::string page = R"(<html><head><base href="https://cdn.test/lib/index.html">
<script src="app.js"></script></head><body><img src="img/pic.png"><a href="doc.html">d</a></body></html>)";
    const std::vector<Row> rows = LoadText(kSourceHtmlFile, page, "based.htm");
    std::vector<std::string> urls;
    for (const Row& r : rows) urls.push_back(r.url);
    EXPECT_EQ(urls, (std::vector<std::string>{"https://cdn.test/lib/index.html", "https://cdn.test/lib/app.js",
                                              "https://cdn.test/lib/img/pic.png", "https://cdn.test/lib/doc.html"}));
}

TEST_F(FileReaders, LocalLinksDifferingInTheirQueryGiveTwoRows) {
    const std::vector<Row> rows =
        LoadText(kSourceHtmlFile, R"(<a href="b.html?x=1">1</a><a href="b.html?x=2">2</a>)", "q.html");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].url, rows[1].url);
    EXPECT_EQ(rows[0].url, "file://" + env_.Dir().Path() + "/b.html");
}

TEST_F(FileReaders, PageWithoutLinksGivesNoRowsAndNoMessage) {
    EXPECT_TRUE(LoadText(kSourceHtmlFile, "<html><body><p>Nothing here</p></body></html>", "empty.html").empty());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FileReaders, CommandLineFileIsUsedOnceInsteadOfTheDialog) {
    const std::string first = Write("first.html", R"(<a href="https://first.test/">f</a>)");
    const std::string second = Write("second.html", R"(<a href="https://second.test/">s</a>)");
    Engine().CmdLineFile = first;
    std::vector<Row> rows = Load(kSourceHtmlFile, second);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].url, "https://first.test/");
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(Engine().CmdLineFile, "");
    EXPECT_EQ(Engine().CheckFile.FileName, first);

    rows = Load(kSourceHtmlFile, second);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].url, "https://second.test/");
    EXPECT_EQ(dialogs_.size(), 1u);
}

TEST_F(FileReaders, CsvLinesGiveTheChosenField) {
    const std::string quoted = R"("Title","https://a.test/x,y","2024")";
    const std::string partly = R"(Title,"https://a.test/,b")";
    const std::vector<TableCase> cases = {
        {quoted + "\n", 1, {{"https://a.test/x,y", quoted}}},
        {partly, 1, {{"\"https://a.test/", partly}}},
        {"\nhttps://a.test/\n\n\nhttps://b.test/\n\n",
         0,
         {{"", ""}, {"https://a.test/", "https://a.test/"}, {"https://b.test/", "https://b.test/"}}},
        {"u,v\n", 1001, {{"u", "u,v"}}},
        {"only\n", 2, {{"", "only"}}},
        {"a,u1\rb,u2\r\nc,u3\nd,u4", 1, {{"u1", "a,u1"}, {"u2", "b,u2"}, {"u3", "c,u3"}, {"u4", "d,u4"}}},
        {"\"a\"\tu\n", 1, {{"u", "\"a\"\tu"}}},
    };
    ExpectTable(kSourceCsvFile, cases);
    EXPECT_EQ(fieldAsked_.size(), cases.size());
    EXPECT_EQ(fieldAsked_.front(), kSourceCsvFile);
    EXPECT_EQ(dialogs_.front(), std::make_pair(std::string(), std::string(kCsvFilter)));
    EXPECT_EQ(window_.updateSourceCaptionCalls, static_cast<int>(cases.size()));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FileReaders, TabLinesGiveTheChosenFieldWithQuotesUntouched) {
    const std::vector<TableCase> cases = {
        {"Title\thttps://a.test/x,y\t2024\n", 1, {{"https://a.test/x,y", "Title\thttps://a.test/x,y\t2024"}}},
        {"\"Title\"\t\"https://a.test/\"", 1, {{"\"https://a.test/\"", "\"Title\"\t\"https://a.test/\""}}},
        {"a,b\tc\n", 0, {{"a,b", "a,b\tc"}}},
        {"\nu\n\nv", 0, {{"", ""}, {"u", "u"}, {"v", "v"}}},
        {"u\tv", 1001, {{"u", "u\tv"}}},
        {"only", 2, {{"", "only"}}},
        {"a\tu1\rb\tu2\r\nc\tu3\nd\tu4\r\n", 1, {{"u1", "a\tu1"}, {"u2", "b\tu2"}, {"u3", "c\tu3"}, {"u4", "d\tu4"}}},
    };
    ExpectTable(kSourceTabFile, cases);
    EXPECT_EQ(fieldAsked_.front(), kSourceTabFile);
    EXPECT_EQ(dialogs_.front(), std::make_pair(std::string(), std::string(kTabFilter)));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FileReaders, TextGivesEveryUrlWithoutTrailingPunctuation) {
    std::vector<Row> rows = LoadText(kSourceTextFile, "See http://a.test/x, and ftp://b.test/y.\r\n", "notes.txt");
    EXPECT_EQ(rows, (std::vector<Row>{{"http://a.test/x", "", "", ""}, {"ftp://b.test/y", "", "", ""}}));
    EXPECT_EQ(dialogs_.front(), std::make_pair(std::string(), std::string(kTextFilter)));
    EXPECT_EQ(window_.updateSourceCaptionCalls, 1);

    EXPECT_TRUE(LoadText(kSourceTextFile, "no addresses here, www.a.test neither\n", "plain.txt").empty());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(FileReaders, NoFileGivesOneMessageAndAnEmptyList) {
    const std::string missing = env_.Dir().File("missing.txt");
    const std::pair<std::string_view, std::string_view> sources[] = {{kSourceHtmlFile, kHtmlFilter},
                                                                     {kSourceCsvFile, kCsvFilter},
                                                                     {kSourceTabFile, kTabFilter},
                                                                     {kSourceTextFile, kTextFilter}};
    for (const auto& [source, filter] : sources) {
        for (const std::string& answer : {std::string(), missing, env_.Dir().Path()}) {
            dialogs_.clear();
            messages_.clear();
            EXPECT_TRUE(Load(source, answer).empty()) << source << " " << answer;
            EXPECT_EQ(messages_, std::vector<std::string>{"Error open file"}) << source << " " << answer;
            EXPECT_EQ(dialogs_, (std::vector<std::pair<std::string, std::string>>{{"", std::string(filter)}}));
        }
    }
    EXPECT_TRUE(fieldAsked_.empty());
    EXPECT_EQ(window_.updateSourceCaptionCalls, 0);
}

TEST_F(FileReaders, NetscapeRereadNeedsAFile) {
    for (const std::string name : {"-1", "", "/nonexistent-folder/bookmarks.html"}) {
        messages_.clear();
        Engine().CheckFile.FileName = name;
        ParseNetscapeBookmarks();
        EXPECT_EQ(messages_, std::vector<std::string>{"Error open file"}) << name;
    }
    EXPECT_TRUE(BookmarkList() == nullptr || BookmarkList()->Count() == 0);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
