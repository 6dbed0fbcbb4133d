/*
 * Builds broken-link reports from rows put straight into a result grid and compares the written
 * page, its file name, the opener calls and the messages with what is expected. The fixture binds
 * a grid to the engine's hooks, adds checked bookmarks without a network and reads back the file
 * whose path the document opener received. The engine state, the opener and the retry sleep are
 * shared by the whole process, so each fixture test sets them up first and puts the opener and the
 * sleep back afterwards. The status tests and the HTML escaping are tested as plain functions, and
 * one test renders a golden page in Chromium and looks at its pixels.
 */
#include "app/broken_link_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "foundation/file_io.h"
#include "foundation/shell_open.h"
#include "support/main_window_grid.h"
#include "support/screenshots.h"
#include "support/test_support.h"

namespace {

// The folder comes from a macro the build has to define; the fixture tests and the rendering test
// read the same golden pages from it.
const std::string kGoldenDir = BV_REPORT_GOLDEN_DIR;

// Counts overlapping matches too, since the search goes on one character after each hit: "aa" is
// found twice in "aaa". The tags counted here cannot overlap themselves, so for them this is the
// plain number of occurrences.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Returns bare names, not paths, and counts folders as well as files. Hidden entries are left out
// because the filter does not ask for them; a folder that does not exist gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const QString& n : QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        names.push_back(n.toStdString());
    return names;
}

// Keeps the report away from the desktop: files go into the test's own folder, and opening one
// only notes its path. A test fills the grid with Add and then calls Report, or calls
// BuildBrokenLinkReport itself where it expects no opened file or more than one.
class BrokenLinkReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is made here, so the tests that count its files start from an existing, empty
        // one.
        Engine().ReportDir = env.Dir().File("reports");
        QDir().mkpath(QString::fromStdString(Engine().ReportDir));
        grid.Bind(Engine().Ui);
        CreateBookmarkList();
        Engine().Ui.ShowInfoMessageHook = [this](std::string_view text) { messages.emplace_back(text); };
        // Returning true reports a successful opening, so BuildBrokenLinkReport has no reason to
        // show a message. The URL is stored as a local path, which Report can read directly.
        previousOpener = SetDocumentOpener([this](const QUrl& url) {
            opened.push_back(url.toLocalFile().toStdString());
            return true;
        });
        // Waiting between attempts at a file would only slow the tests, above all the one whose
        // report cannot be written.
        previousSleep = SetFileRetrySleep([](int) {});
    }
    // Both hooks go back even when a test has replaced the opener once more: previousOpener still
    // holds the one from before SetUp. The recording opener captures this fixture and must not
    // outlive it.
    void TearDown() override {
        SetDocumentOpener(previousOpener);
        SetFileRetrySleep(previousSleep);
        grid.Clear();
    }

    // A checked bookmark with its row; the status cells are filled like a
    // check fills them, so that sorting by them works.
    TBookmark* Add(const std::string& url, const std::string& code, const std::string& text,
                   const std::string& urlAfterCheck = "", const std::string& linkedFrom = "") {
        // The new row has only its address and its linked-from page; the fields a check would fill
        // are set below, on the bookmark and in the grid cells alike.
        IResultGridRow* row = AddBookmark("", url, "", "", "", linkedFrom);
        TBookmark* b = BookmarkOfRow(row);
        b->StatusCode = code;
        b->StatusText = text;
        b->UrlAfterCheck = urlAfterCheck;
        row->SetCellText(Engine().Ui.Columns.colStatus, code);
        row->SetCellText(Engine().Ui.Columns.colStatusText, text);
        return b;
    }

    // One row for every section rule; linkedFrom is the crawl's "found on"
    // page of most rows.
    void AddFixtureRows(const std::string& linkedFrom) {
        // Without a linked-from page this stays empty, so the file-source page has no such links
        // at all. For a web site most rows get the root page, the timeout row gets the given page
        // and the first row gets none, which covers a link from the root, from another page and
        // from nowhere.
        const std::string root = linkedFrom.empty() ? "" : "http://a.test/";
        Add("http://a.test/missing", "404", "file not found", "", "");
        Add("http://a.test/excluded", "", "excluded", "", root);
        Add("http://a.test/excluded-code", "403", "excluded", "", root);
        Add("http://a.test/moved", "", "redirected, OK", "https://a.test/moved/", root);
        Add("http://a.test/moved-nowhere", "", "redirected, OK", "", root);
        Add("http://a.test/meta", "", "HTML-Redirection", "http://a.test/meta-target", root);
        Add("http://a.test/slow", "", "timeout", "", linkedFrom);
        Add("http://a.test/lower", "", "ok", "", root);
        Add("http://a.test/skipped", "", "not checked", "", root);
        Add("http://a.test/fine", "", "OK", "", root);
        Add("http://a.test/new", "", "", "", root);
        Add("http://a.test/gone?a=1&b=2", "410", "Gone", "", root);
    }

    // Builds one report and returns its text; the test fails unless exactly
    // one file was opened.
    std::string Report() {
        // Counts from the present size because a test may build several reports, as the loop over
        // the escaping cases does.
        const size_t before = opened.size();
        BuildBrokenLinkReport();
        EXPECT_EQ(opened.size(), before + 1);
        // EXPECT_EQ does not stop the function, and back() on an empty vector would be undefined.
        // The caller then gets an empty page and fails its own comparisons too.
        if (opened.size() != before + 1) return {};
        return bvtest::ReadFileBytes(opened.back());
    }

    static std::string Golden(const std::string& name) { return bvtest::ReadFileBytes(kGoldenDir + "/" + name); }

    bvtest::EngineTestEnv env;
    bvtest::MainWindowGrid grid;
    std::vector<std::string> messages;
    std::vector<std::string> opened;
    // What SetDocumentOpener and SetFileRetrySleep returned in SetUp, kept until TearDown hands it
    // back.
    TDocumentOpener previousOpener;
    TFileRetrySleep previousSleep;
};

TEST_F(BrokenLinkReportTest, FileSourcePageEqualsTheGoldenPage) {
    Engine().CurrentSource = std::string(kSourceCsvFile);
    Engine().CheckFile.FileName = "/home/user/links.csv";
    AddFixtureRows("");
    // The page is built under the hourglass, and the normal cursor is back
    // before the file is written.
    std::vector<std::pair<int, size_t>> cursor;
    // Notes each cursor mode with the number of report files at that moment. The expected {1, 0},
    // {0, 0} therefore means the hourglass was set and taken away again while the folder was still
    // empty.
    Engine().Ui.SetBusyCursorHook = [&](int mode) { cursor.emplace_back(mode, FilesIn(Engine().ReportDir).size()); };

    EXPECT_EQ(Report(), Golden("report_file_source.htm"));
    EXPECT_EQ(cursor, (std::vector<std::pair<int, size_t>>{{1, 0}, {0, 0}}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(BrokenLinkReportTest, WebsitePageEqualsTheGoldenPage) {
    Engine().CurrentSource = std::string(kSourceWebsite);
    Engine().CrawlRootUrl = "http://a.test/";
    // The page address has a query with "&", so its link and its visible text differ in the golden
    // page.
    AddFixtureRows("http://a.test/list?p=1&q=2");
    EXPECT_EQ(Report(), Golden("report_website.htm"));
}

// No row is added, so each section has to write its own "none" and no list item may appear. The
// last check also fixes the order of the sections: error codes, warnings, redirections, with
// nothing between them.
TEST_F(BrokenLinkReportTest, EmptyGridGivesThreeSectionsReadingNone) {
    Engine().CurrentSource = std::string(kSourceTextFile);
    const std::string page = Report();
    EXPECT_EQ(Count(page, "<ul>none</ul><br>"), 3);
    EXPECT_EQ(Count(page, "<li>"), 0);
    EXPECT_NE(page.find("<span class=\"larger\">URLs with error codes:</span><br><ul>none</ul><br>"
                        "<span class=\"larger\">URLs with warnings:</span><br><ul>none</ul><br>"
                        "<span class=\"larger\">URLs with redirections:</span><br><ul>none</ul><br>"),
              std::string::npos);
}

// Texts from bookmark files, web pages and servers never become markup.
TEST_F(BrokenLinkReportTest, EveryOutsideTextIsEscaped) {
    // Each case puts markup into one field of a single row or of the page head; expected is the
    // exact piece of the page where that field appears.
    struct Case {
        const char* what;
        std::string source;
        std::string fileName;
        std::string rootUrl;
        std::string url;
        std::string code;
        std::string text;
        std::string urlAfterCheck;
        std::string linkedFrom;
        std::string expected;
    };
    const std::string file(kSourceCsvFile);
    const std::string site(kSourceWebsite);
    // An address is escaped in two ways. Inside href the "&" stays as it is, while the visible
    // text turns it into "&amp;": the end &b=<2> becomes &b=&lt;2&gt; in the link and
    // &amp;b=&lt;2&gt; beside it. Angle brackets and double quotes are replaced in both places.
    const std::vector<Case> cases = {
        {"file name", file, "/tmp/a<b>&\"c.csv", "", "http://u.test/", "", "OK", "", "",
         "<span style=\"font-size: 9pt;color: #808080;\">/tmp/a&lt;b&gt;&amp;&quot;c.csv</span><br>"},
        {"source name", "<i>x</i>", "", "", "http://u.test/", "", "OK", "", "",
         "<b>Source: &lt;i&gt;x&lt;/i&gt;</b><br>"},
        {"root URL", site, "", "http://h.test/?q=<x>&y=\"z\"", "http://u.test/", "", "OK", "", "",
         "Root URL: <a href=\"http://h.test/?q=&lt;x&gt;&y=&quot;z&quot;\" target=\"_blank\">"
         "http://h.test/?q=&lt;x&gt;&amp;y=&quot;z&quot;</a><br>"},
        {"status text", file, "", "", "http://u.test/", "", "<script>alert(1)</script>", "", "",
         "<span class=\"smaller\">Status: &lt;script&gt;alert(1)&lt;/script&gt;</span><br>"},
        {"status code", file, "", "", "http://u.test/", "<b>", "x", "", "",
         "<span class=\"smaller\">Error code: &lt;b&gt;</span><br>"},
        {"URL", file, "", "", "http://u.test/?a=\"1\"&b=<2>", "404", "x", "", "",
         "<li><a href=\"http://u.test/?a=&quot;1&quot;&b=&lt;2&gt;\" target=\"_blank\" class=\"link\">"
         "http://u.test/?a=&quot;1&quot;&amp;b=&lt;2&gt;</a><br>"},
        {"final URL", file, "", "", "http://u.test/", "", "redirected", "http://r.test/<x>&\"", "",
         "<span class=\"smaller\">Redirected to: http://r.test/&lt;x&gt;&amp;&quot;</span><br>"},
        {"linked-from page", site, "", "http://h.test/", "http://u.test/", "", "timeout", "", "http://p.test/\"><x>&",
         "Linked from page: <a href=\"http://p.test/&quot;&gt;&lt;x&gt;&\" target=\"_blank\" class=\"link\">"
         "http://p.test/&quot;&gt;&lt;x&gt;&amp;</a></span><br>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the grid and starts a new list, so the page holds just this case's row and the
        // tag counts below do not depend on earlier cases.
        grid.Clear();
        CreateBookmarkList();
        Engine().CurrentSource = c.source;
        Engine().CheckFile.FileName = c.fileName;
        Engine().CrawlRootUrl = c.rootUrl;
        Add(c.url, c.code, c.text, c.urlAfterCheck, c.linkedFrom);
        const std::string page = Report();
        EXPECT_NE(page.find(c.expected), std::string::npos) << page;
        // The page has one script element of its own; the status text "<script>alert(1)</script>"
        // would make it two if it came through as markup.
        EXPECT_EQ(Count(page, "<script>"), 1);
        // The page of a file source has one bold element, the source line, and a web-site page has
        // none. A status code of "<b>" written unescaped would raise the count to 2.
        EXPECT_EQ(Count(page, "<b>"), c.source == site ? 0 : 1);
        EXPECT_EQ(Count(page, "<i>"), 0);
    }
}

// The rows are created as c, a, d, b. The click sorts the grid to a, b, c, d, yet the report lists
// b, d, a, c, the reverse of creation. All four share one status, so the order cannot come from
// their being spread over sections.
TEST_F(BrokenLinkReportTest, RowsComeByCreationIndexLastFirstWhateverTheGridShows) {
    Engine().CurrentSource = std::string(kSourceTextFile);
    for (const char* url : {"http://c.test/", "http://a.test/", "http://d.test/", "http://b.test/"})
        Add(url, "404", "Not Found");
    grid.resize(700, 200);
    // The header needs its real layout before the click position can be computed from its section
    // sizes.
    grid.show();
    QHeaderView* header = grid.Tree()->header();
    const int column = Engine().Ui.Columns.colUrl;
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    std::vector<std::string> shown;
    for (TNextGridItem* row = grid.GetFirst(); row != nullptr; row = grid.GetNext(row))
        shown.push_back(row->GetCellText(column));
    // Stops here if the click did not sort the grid; otherwise the comparison of the report would
    // prove nothing about the shown order.
    ASSERT_EQ(shown,
              (std::vector<std::string>{"http://a.test/", "http://b.test/", "http://c.test/", "http://d.test/"}));
    bvtest::SaveScreenshot(&grid, "sorted_grid");

    const std::string page = Report();
    std::vector<std::string> listed;
    // Takes only a link that directly follows the start of a list item, which is the bookmark's
    // own address.
    const std::regex link(R"re(<li><a href="([^"]*)")re");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it)
        listed.push_back((*it)[1]);
    EXPECT_EQ(listed,
              (std::vector<std::string>{"http://b.test/", "http://d.test/", "http://a.test/", "http://c.test/"}));
}

TEST_F(BrokenLinkReportTest, EveryReportGetsANewFileThatIsOpenedOnce) {
    Engine().CurrentSource = std::string(kSourceTextFile);
    Add("http://a.test/", "404", "Not Found");
    BuildBrokenLinkReport();
    BuildBrokenLinkReport();

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], opened[1]);
    // Asks for at least 18 digits in a row, 17 and one or more after them. The test for a report
    // that cannot be written accepts the same names with \d{18,}.
    const std::regex name(R"(bv\d{17}\d+\.htm)");
    for (const std::string& path : opened) {
        const QFileInfo info(QString::fromStdString(path));
        EXPECT_EQ(info.absolutePath().toStdString(), Engine().ReportDir);
        EXPECT_TRUE(std::regex_match(info.fileName().toStdString(), name)) << path;
        // UTF-8 without byte-order mark.
        EXPECT_EQ(bvtest::ReadFileBytes(path).rfind("<!DOCTYPE HTML>", 0), 0u);
    }
    EXPECT_EQ(FilesIn(Engine().ReportDir).size(), 2u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(BrokenLinkReportTest, AReportThatCannotBeWrittenIsNotOpenedAndTheUserIsTold) {
    const std::string parent = env.Dir().File("blocked");
    QDir().mkpath(QString::fromStdString(parent));
    Engine().ReportDir = parent + "/reports";
    // An ordinary file stands where the report folder should be, so no file can be created below
    // that path. Unlike missing write permission, this also stops a test run as root.
    bvtest::WriteFileBytes(Engine().ReportDir, "not a folder");
    Engine().CurrentSource = std::string(kSourceTextFile);
    Add("http://a.test/", "404", "Not Found");

    BuildBrokenLinkReport();

    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(messages.size(), 1u);
    const std::string head = "The report could not be written:\r\n" + Engine().ReportDir + "/";
    // Has to be an assertion: the next line cuts the head off the message, and substr throws when
    // the text is shorter than that.
    ASSERT_EQ(messages[0].rfind(head, 0), 0u) << messages[0];
    EXPECT_TRUE(std::regex_match(messages[0].substr(head.size()), std::regex(R"(bv\d{18,}\.htm)"))) << messages[0];
    // The failed attempt left nothing beside the blocking file, and the next line shows that the
    // file itself kept its content.
    EXPECT_EQ(FilesIn(parent), std::vector<std::string>{"reports"});
    EXPECT_EQ(bvtest::ReadFileBytes(Engine().ReportDir), "not a folder");
}

// The desktop's handler (a stand-in xdg-open on PATH) ends with an error
// code, as it does where no browser can be started: the written report is
// named in a message, so the user can open it by hand. A handler that
// succeeds gets no message.
TEST_F(BrokenLinkReportTest, AReportThatCannotBeOpenedIsNamedInAMessage) {
    const std::string bin = env.Dir().File("bin");
    const std::string argument = env.Dir().File("argument");
    QDir().mkpath(QString::fromStdString(bin));
    const std::string previousPath = qEnvironmentVariable("PATH").toStdString();
    ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    // An empty opener takes the recording one away, so the report goes to the desktop's handler,
    // which is looked up on the PATH set above.
    SetDocumentOpener({});
    Engine().CurrentSource = std::string(kSourceTextFile);
    Add("http://a.test/", "404", "Not Found");

    // The failing handler comes first, then the succeeding one; clearing the messages keeps the
    // first round's message from counting in the second.
    for (const int code : {1, 0}) {
        messages.clear();
        // The script writes its first argument to a file without a line end, replacing what the
        // round before left, and then ends with the wanted code.
        bvtest::WriteFileBytes(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + argument + "'\nexit " +
                                                      std::to_string(code) + "\n");
        ::chmod((bin + "/xdg-open").c_str(), 0755);
        BuildBrokenLinkReport();

        // Read at once, without polling: the message depends on the handler's exit code, so
        // BuildBrokenLinkReport has to wait for the handler to end.
        const std::string url = bvtest::ReadFileBytes(argument);
        const std::string report = QUrl(QString::fromStdString(url)).toLocalFile().toStdString();
        EXPECT_EQ(url.rfind("file://" + Engine().ReportDir + "/bv", 0), 0u) << url;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(report))) << report;
        if (code == 0) {
            // messages.at(0) is evaluated only when the check fails, and then there is a first
            // message to show.
            EXPECT_TRUE(messages.empty()) << messages.at(0);
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{
                                    "The report could not be opened in a browser. It was saved as:\r\n" + report});
        }
    }
    ::setenv("PATH", previousPath.c_str(), 1);
}

// IsNotOkStatus differs from the other three: it compares the whole text, so "OK " and
// "redirected, OK" are not OK, though both contain "OK". The empty text counts as not checked but
// not as "not OK". One text can satisfy several tests, as "excluded" does, so a caller's order of
// asking matters.
TEST(BrokenLinkReportStatus, TestsAreCaseSensitiveSubstringTests) {
    struct Case {
        const char* text;
        bool excluded, notChecked, notOk, redirect;
    };
    const Case cases[] = {
        {"", false, true, false, false},
        {"OK", false, false, false, false},
        {"ok", false, false, true, false},
        {"OK ", false, false, true, false},
        {"excluded", true, false, true, false},
        {"Excluded", false, false, true, false},
        {"url excluded by list", true, false, true, false},
        {"not checked", false, true, true, false},
        {"Not checked", false, false, true, false},
        {"redirected, OK", false, false, true, true},
        {"Redirected", false, false, true, false},
        {"HTML-Redirection", false, false, true, true},
        {"html-redirection", false, false, true, false},
        {"timeout", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsExcludedStatus(c.text), c.excluded);
        EXPECT_EQ(IsNotCheckedStatus(c.text), c.notChecked);
        EXPECT_EQ(IsNotOkStatus(c.text), c.notOk);
        EXPECT_EQ(IsRedirectStatus(c.text), c.redirect);
    }
}

// The apostrophe is kept, so the result fits only attributes in double quotes. Bytes beyond ASCII
// pass unchanged, as the two bytes of "é" show.
TEST(BrokenLinkReportHtmlEscape, EscapesAngleBracketsAndQuotesButKeepsAmpersands) {
    EXPECT_EQ(HtmlEscape(R"(a<b>"c"&d'e)"), "a&lt;b&gt;&quot;c&quot;&d'e");
    EXPECT_EQ(HtmlEscape("http://a.test/path?x=1&y=\xC3\xA9"), "http://a.test/path?x=1&y=\xC3\xA9");
}

// Renders the file-source golden page the way a browser shows it, for a
// person to look at: the large heading, three sections, small grey status
// lines.
TEST(BrokenLinkReportRendering, GoldenPageRendersInChromium) {
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium is not installed";
    // Declared before the process, so that on an early return the process is ended before its
    // folder is removed.
    bvtest::TempDir profile;
    const std::string png = bvtest::ScreenshotFolder() + "/report_file_source.png";
    // A picture from an earlier run would otherwise pass the checks below even if Chromium wrote
    // none.
    QFile::remove(QString::fromStdString(png));
    QProcess p;
    // Chromium keeps its crash database under the config folder, whatever the
    // profile: both in the test's folder, so nothing of it outlives the test
    // or reaches the user's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(profile.Path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(profile.Path() + "/config"));
    p.setProcessEnvironment(env);
    p.start(chromium,
            {"--headless", "--no-sandbox", "--disable-gpu", QString::fromStdString("--user-data-dir=" + profile.Path()),
             QString::fromStdString("--screenshot=" + png), "--window-size=1000,1200",
             QUrl::fromLocalFile(QString::fromStdString(kGoldenDir + "/report_file_source.htm")).toString()});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The process must have ended before the picture is read, as it may be missing or half written
    // until then.
    ASSERT_TRUE(p.waitForFinished(120000)) << "chromium did not finish";

    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull()) << p.readAllStandardError().toStdString();
    EXPECT_EQ(image.size(), QSize(1000, 1200));
    // The links are drawn in their own blue, the status lines in dark grey.
    int linkBlue = 0;
    int statusGrey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The comparison is exact, and qRgb sets full opacity like the pixels of an opaque
            // picture. Smoothed edges of letters have mixed shades and do not count, so the checks
            // ask only that some pixels have the pure colour.
            const QRgb c = image.pixel(x, y);
            if (c == qRgb(0x00, 0x44, 0xc0)) ++linkBlue;
            if (c == qRgb(0x30, 0x30, 0x30)) ++statusGrey;
        }
    EXPECT_GT(linkBlue, 0);
    EXPECT_GT(statusGrey, 0);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
