// The texts of the bookmarks in the real window: whatever the source wrote
// around an address (the entities of an HTML file, the escapes of a
// Chromium "Bookmarks" file), the check requests, the clipboard takes and
// the last-status file keeps the address as the browser holds it.

#include <QTreeView>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/check/check_test_world.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "foundation/clipboard.h"
#include "foundation/string_routines.h"
#include "main_window_fixture.h"
#include "support/screenshots.h"
#include "platform/ascii_case.h"

namespace {

using bvtest::WaitInLoop;
using bvtest::WriteFileBytes;

// The origin of the addresses in the export fixtures.
constexpr std::string_view kExportOrigin = "https://www.example.org";

class BookmarkTexts : public bvtest::MainWindowTest {
protected:
    // Every row's bookmark address, in creation order.
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (int i = 0; i < window->ngBookmarks->GetCount(); ++i) urls.push_back(Bookmark(i)->Url());
        return urls;
    }
    TBookmark* Bookmark(int creationIndex) const { return BookmarkOfRow(window->ngBookmarks->GetItem(creationIndex)); }

    // What Ctrl+C in the grid puts on the clipboard with only this row selected.
    std::string CopiedUrl(int creationIndex) const {
        MyClipboard_SetText("");
        window->ngBookmarks->SetFocus();
        window->ngBookmarks->ClearSelection();
        window->ngBookmarks->SelectItem(window->ngBookmarks->GetItem(creationIndex));
        QTest::keyClick(window->ngBookmarks->Tree(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyRelease(window->ngBookmarks->Tree(), Qt::Key_Control, Qt::NoModifier);
        return MyClipboard_GetText();
    }

    static bool CheckEnds() {
        return WaitInLoop([] { return !Engine().IsCheckRunning; }, 60000);
    }

    std::string Origin() const {
        std::string origin = server.Url("/");
        origin.pop_back();
        return origin;
    }

    bvtest::QuickClients clients;
    bvtest::FakeRecheckRunner recheck;
    bvtest::THttpTestServer server;
};

std::string ExportFixture(const std::string& name) {
    return bvtest::ReadFileBytes(std::string(std::getenv("BV_TEST_SOURCE_DIR")) + "/engine/data/" + name);
}

// The browsers' exports write "&amp;" into their addresses, a page of links
// may too: the rows hold the address itself, which the check requests (so
// that no row counts as redirected) and the clipboard takes. A line of the
// exclusion list written with "&amp;" still leaves its row out.
TEST_F(BookmarkTexts, EntitiesInLinkAddressesAreDecodedOnceForEveryReader) {
    const std::vector<std::string> targets = {"/search?q=caf%C3%A9&lang=en&page=2", "/shop?item=7&ref=mail",
                                              "/a?b=%26amp%3B&c=1", "/plain"};
    const std::string excludedTarget = "/shop?item=7&ref=mail";
    for (const std::string& target : targets)
        server.Answer(target, bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, bvtest::NormalPage()));
    const std::string origin = Origin();
    WriteFileBytes(DataDir() + "/exclusions.dat", origin + "/shop?item=7&amp;ref=mail\r\n");

    std::vector<std::string> exported;
    for (const std::string& target : targets) exported.push_back(origin + target);
    exported.push_back(R"(javascript:void(document.title="x"))");
    // The same links in a page of the file source and in the page a crawl
    // reads first: absolute, and relative to the base or the page (the base
    // is a row of the file source too).
    const std::string links = "<a href=\"" + origin + "/search?q=caf%C3%A9&amp;lang=en&amp;page=2\">search</a>\n" +
                              "<a href=\"" + origin + "/shop?item=7&amp;ref=mail\">shop</a>\n" +
                              "<a href=\"/a?b=%26amp%3B&amp;c=1\">encoded</a>\n<a href=\"plain\">plain</a>\n";
    const std::string page = "<html><head><title>Links</title><base href=\"" + origin +
                             "/\"></head><body><p>Some ordinary text of a page.</p>\n" + links + "</body></html>";
    server.Answer("/", bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, page));
    std::vector<std::string> linked = {origin + "/"};
    for (const std::string& target : targets) linked.push_back(origin + target);

    TfrmMain& w = Open();
    struct Case {
        const char* label;
        std::string source;
        std::string fileText;  // for the HTML file source
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {"Firefox export", std::string(kSourceHtmlFile),
         StrReplaceAll(ExportFixture("firefox_export.html"), kExportOrigin, origin, false), exported},
        {"Chromium export", std::string(kSourceHtmlFile),
         StrReplaceAll(ExportFixture("chromium_export.html"), kExportOrigin, origin, false), exported},
        {"page of links", std::string(kSourceHtmlFile), page, linked},
        {"crawl", std::string(kSourceWebsite), "", linked},
    };
    const std::string file = env.Home() + "/bookmarks.html";
    for (const Case& k : cases) {
        WriteFileBytes(file, k.fileText);
        Engine().Ui.OpenFileDialogHook = [&file](std::string_view, std::string_view) { return file; };
        Engine().Ui.WebsiteDialogHook = [&origin] {
            TWebsiteDialogAnswer answer;
            answer.Accepted = true;
            answer.Url = origin + "/";
            answer.LinkDepth = 1;
            return answer;
        };
        w.SelectSource(k.source);
        // The web-site source starts its check itself.
        if (k.source != kSourceWebsite) w.pbCheck->click();
        ASSERT_TRUE(CheckEnds()) << k.label;
        EXPECT_EQ(Urls(), k.urls) << k.label;
        ASSERT_EQ(w.ngBookmarks->GetCount(), static_cast<int>(k.urls.size())) << k.label;
        for (int i = 0; i < w.ngBookmarks->GetCount(); ++i) {
            const std::string& url = k.urls[static_cast<std::size_t>(i)];
            const std::string status = Bookmark(i)->StatusText;
            if (AsciiStartsText(url, "http")) {
                EXPECT_EQ(status, url == origin + excludedTarget ? "excluded" : "OK") << k.label << " " << url;
            }
            EXPECT_EQ(CopiedUrl(i), url) << k.label;
        }
        if (k.source == kSourceHtmlFile && &k == &cases[0]) bvtest::SaveScreenshot(&w, "bookmark_texts_firefox_export");
    }
    EXPECT_EQ(server.RequestCount(excludedTarget), 0);
    EXPECT_TRUE(boxes.empty());
}

// A Chromium file as the browser writes it: every row, the clipboard and the
// last-status file hold the browser's own texts; a last-status file of an
// earlier version (quotes and backslashes escaped) gives its rows their
// results and is then written plain.
TEST_F(BookmarkTexts, ChromiumTextsReachTheGridTheClipboardAndTheLastStatusPlain) {
    struct Case {
        std::string name, url;  // as written in the file
        std::string plainName, plainUrl;
        std::string storedKey;  // the URL in the last-status file of an earlier version
    };
    const std::vector<Case> cases = {
        {R"(Say \"hi\")", R"(javascript:alert(\"hi\"))", R"(Say "hi")", R"(javascript:alert("hi"))",
         R"(javascript:alert(\"hi\"))"},
        {R"(Back\\slash)", R"(javascript:s.split(/\\s/))", R"(Back\slash)", R"(javascript:s.split(/\s/))",
         R"(javascript:s.split(/\\s/))"},
        {R"(\u003Cb\u003E)", R"(https://a.example/?q=\u003Cb\u003E)", "<b>", "https://a.example/?q=<b>",
         "https://a.example/?q=<b>"},
        {R"(smile \ud83d\ude00)", R"(https://a.example/\ud83d\ude00)", "smile \xF0\x9F\x98\x80",
         "https://a.example/\xF0\x9F\x98\x80", "https://a.example/\xF0\x9F\x98\x80"},
        {R"(bell\u0007 tab\t end\u001F)", "https://a.example/c", "bell\x07 tab\t end\x1F", "https://a.example/c",
         "https://a.example/c"},
    };
    std::string children;
    std::string oldStatus;
    std::string newStatus;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        children += std::string(i ? ", " : "") + R"json({"name": ")json" + k.name +
                    R"json(", "type": "url", "url": ")json" + k.url + R"json("})json";
        const std::string code = std::to_string(400 + i);
        oldStatus += k.storedKey + "\t" + code + "\tgone\r\n";
        newStatus += k.plainUrl + "\t" + code + "\tgone\r\n";
    }
    const std::string file = env.Home() + "/Bookmarks";
    WriteFileBytes(file, R"json({"roots": {"bookmark_bar": {"children": [ )json" + children +
                             R"json( ], "name": "Bar \"1\"", "type": "folder"}}, "version": 1})json");
    QDir().mkpath(QString::fromStdString(DataDir() + "/data"));
    const std::string statusFile = DataDir() + "/data/Chrome.dat";
    WriteFileBytes(statusFile, oldStatus);

    TfrmMain& w = Open();
    Engine().BookmarkChrome = file;
    w.SelectSource(std::string(kSourceChrome));
    ASSERT_EQ(w.ngBookmarks->GetCount(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        const int row = static_cast<int>(i);
        const TBookmark* b = Bookmark(row);
        const TNextGridItem* cells = w.ngBookmarks->GetItem(row);
        EXPECT_EQ(b->Name, k.plainName) << k.name;
        EXPECT_EQ(b->Url(), k.plainUrl) << k.name;
        EXPECT_EQ(b->Folder, R"(Bar "1")") << k.name;
        EXPECT_EQ(cells->GetCellText(w.colName), k.plainName) << k.name;
        EXPECT_EQ(cells->GetCellText(w.colUrl), k.plainUrl) << k.name;
        EXPECT_EQ(cells->GetCellText(w.colFolder), R"(Bar "1")") << k.name;
        EXPECT_EQ(b->StatusCode, std::to_string(400 + i)) << k.name;
        EXPECT_EQ(CopiedUrl(row), k.plainUrl) << k.name;
    }
    bvtest::SaveScreenshot(&w, "bookmark_texts_chromium");
    // Choosing the source again saves the results before it reads them back.
    w.SelectSource(std::string(kSourceChrome));
    EXPECT_EQ(bvtest::ReadFileBytes(statusFile), newStatus);
    ASSERT_EQ(w.ngBookmarks->GetCount(), static_cast<int>(cases.size()));
    for (int i = 0; i < w.ngBookmarks->GetCount(); ++i)
        EXPECT_EQ(Bookmark(i)->StatusCode, std::to_string(400 + i)) << i;
    EXPECT_TRUE(boxes.empty());
}

// A "Bookmarks" file cut short says so in a box that names it; the window
// lists nothing of it and leaves the results of the last check alone, also
// when the user chooses the source again and closes.
TEST_F(BookmarkTexts, ACutBookmarksFileIsNamedInABoxAndTouchesNoResults) {
    const std::string file = env.Home() + "/Bookmarks";
    WriteFileBytes(file, R"json({"roots": {"bookmark_bar": {"children": [ {"name": "a", "type": "url", )json"
                         R"json("url": "https://a.example/"}, {"name": "b", "type": "url", "url": "https://b.ex)json");
    QDir().mkpath(QString::fromStdString(DataDir() + "/data"));
    const std::string statusFile = DataDir() + "/data/Chrome.dat";
    const std::string stored = "https://a.example/\t404\tfile not found\r\nhttps://c.example/\t500\tError\r\n";
    WriteFileBytes(statusFile, stored);

    TfrmMain& w = Open();
    Engine().BookmarkChrome = file;
    for (int load = 0; load < 2; ++load) {
        boxes.clear();
        w.SelectSource(std::string(kSourceChrome));
        EXPECT_EQ(boxes, std::vector<std::string>{"The bookmark file could not be read:\r\n" + file}) << load;
        EXPECT_EQ(w.ngBookmarks->GetCount(), 0) << load;
    }
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(bvtest::ReadFileBytes(statusFile), stored);
}

}  // namespace

int main(int argc, char** argv) {
    return bvtest::RunMainWindowTests(argc, argv, [] { bvtest::InitHttpTestProcess(); });
}
