/*
 * Checks how a fetched page or a result code becomes the status pair of a bookmark row. The page
 * tests call the analysis functions directly on small HTML strings. The row tests go through a
 * fixture that puts one row into a CheckWorld, sets the shared engine state as if that row were
 * being checked, and passes a result to HandleResult or SetResult. What the row shows, the
 * engine's counters and the posted row events then tell what was decided. Start has to come before
 * each result, because it replaces the world and all its rows.
 */
#include "engine/check/result_classification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_test_world.h"

namespace {

using bvtest::CheckWorld;
using bvtest::NormalPage;
using bvtest::TPair;

// Starts from an empty text, so the return value holds just the findings of this one call. The two
// default addresses are the same and their file name has no 404 in it, so with them a finding can
// come only from the page itself.
std::string Analyze(std::string_view body, std::string_view checkUrl = "http://site.test/dir/page.html",
                    std::string_view finalUrl = "http://site.test/dir/page.html") {
    std::string text;
    AnalyzePageContent(body, checkUrl, finalUrl, text);
    return text;
}

// The wrapper alone is 43 bytes, well above the ten that HandleResult wants of a page, so a titled
// page is never judged too short there.
std::string TitledPage(std::string_view titleTag) {
    return "<html><head>" + std::string(titleTag) + "</head><body>text</body></html>";
}

// Title patterns are matched without regard to case or white space: a tab and a line break inside
// "File not found" do not hide it. The file name is taken from the final URL with its query, so
// page404.htm?from=x is reported whole. When both kinds of finding apply, the one for the file
// name comes first.
TEST(AnalyzePageContentTest, TitlesFileNamesAndRefreshes) {
    struct TCase {
        std::string body;
        std::string finalUrl;
        std::string expected;
    };
    // Serves as the checked URL in every case, while the final URL varies. A finding for 404.html
    // therefore shows that the address reached is looked at, not the one the check began with.
    const std::string page = "http://site.test/dir/page.html";
    const std::vector<TCase> cases = {
        {NormalPage(), page, ""},
        {TitledPage("<title>404 - Not Found</title>"), page, "file not found (document title)"},
        {TitledPage("<TITLE>Error 404: whatever follows</TITLE>"), page, "file not found (document title)"},
        {TitledPage("<title>\tFile\r\nnot found</title>"), page, "file not found (document title)"},
        {TitledPage("<title>Seite nicht gefunden</title>"), page, ""},
        {TitledPage("<title>Datei nicht gefunden</title>"), page, "file not found (document title)"},
        // A title with an attribute matches only at its end.
        {TitledPage("<title lang=\"en\">Not Found</title>"), page, ""},
        {TitledPage("<title lang=\"en\">Error 404</title>"), page, "file not found (document title)"},
        {TitledPage("<title>400 Bad Request</title>"), page, "bad request (document title)"},
        {TitledPage("<title>Authentication Failure</title>"), page, "authentication failure (document title)"},
        {TitledPage("<title>403 Forbidden</title>"), page, "access forbidden (document title)"},
        {TitledPage("<title>Forbidden</title>"), page, "access forbidden (document title)"},
        // Any title of the page counts, not only the first.
        {TitledPage("<title>Home</title><svg><title>404</title></svg>"), page, "file not found (document title)"},
        {TitledPage("<title x=1>Home</title><title y=2>Object not found</title>"), page,
         "file not found (document title)"},
        {"<HtMl><TiTlE>Not Found</tItLe></hTmL>", page, "file not found (document title)"},
        {NormalPage(), "http://site.test/dir/404.html",
         "file not found (file name / 404.html)"},
        {TitledPage("<title>404 Not Found</title>"), "http://site.test/errors/page404.htm?from=x",
         "file not found (file name / page404.htm?from=x), file not found (document title)"},
        // The file-name test is case-exact and needs the dot.
        {NormalPage(), "http://site.test/404", ""},
        {NormalPage(), "http://site.test/404/", ""},
        // Not HTML: nothing is looked for.
        {"<title>404 Not Found</title>", page, ""},
        {"{\"title\": \"<html 404\"}", "http://site.test/404.json", ""},
        {"<html no closing bracket", "http://site.test/404.html", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.body + " @ " + c.finalUrl);
        EXPECT_EQ(Analyze(c.body, page, c.finalUrl), c.expected);
    }
    // Findings are appended to what the text holds.
    std::string text = "earlier";
    // A finding added to a text that is not empty is set off by a comma and a blank. Callers can
    // thus hand in a text that already holds something without losing it.
    AnalyzePageContent(TitledPage("<title>403</title>"), page, page, text);
    EXPECT_EQ(text, "earlier, access forbidden (document title)");
}

// The target goes unescaped into a double-quoted attribute, so it must not contain a double quote,
// which would cut the content short.
std::string Refresh(std::string_view target) {
    return "<html><head><meta http-equiv=\"refresh\" content=\"3; url=" + std::string(target) +
           "\"></head><body>moved</body></html>";
}

// The target is resolved against the page URL, and then host, port and folder are compared without
// regard to case. From /dir/page.html, "page2.html" stays in /dir/ and does not count, whereas
// "sub/page.html" leads to /dir/sub/ and does. Port 8080 on the same host counts as another place.
TEST(DetectHtmlRedirectTest, AnotherHostOrFolderCounts) {
    struct TCase {
        std::string body;
        std::string pageUrl;
        bool expected;
    };
    const std::vector<TCase> cases = {
        {Refresh("page2.html"), "http://site.test/dir/page.html", false},
        {Refresh("/dir/page2.html"), "http://site.test/dir/page.html", false},
        {Refresh("HTTP://SITE.TEST/DIR/other.html"), "http://site.test/dir/page.html", false},
        {Refresh("/"), "http://site.test/dir/page.html", true},
        {Refresh("../other/page.html"), "http://site.test/dir/page.html", true},
        {Refresh("sub/page.html"), "http://site.test/dir/page.html", true},
        {Refresh("http://elsewhere.test/dir/page.html"), "http://site.test/dir/page.html", true},
        {Refresh("http://site.test:8080/dir/page.html"), "http://site.test/dir/page.html", true},
        {NormalPage(), "http://site.test/dir/page.html", false},
        // Inside NOFRAMES a refresh does not count; after it, it does.
        {"<html><noframes>" + Refresh("http://elsewhere.test/") + "</noframes></html>",
         "http://site.test/dir/page.html", false},
        {"<html><NOFRAMES>x</NOFRAMES>" + Refresh("http://elsewhere.test/") + "</html>",
         "http://site.test/dir/page.html", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(DetectHtmlRedirect(c.body, c.pageUrl), c.expected);
    }
    EXPECT_EQ(Analyze(Refresh("/"), "http://site.test/dir/page.html"), "HTML-Redirection");
    // The title stands behind the closing html tag and is still found. The order of the expected
    // text is fixed too: the redirection comes before the title finding.
    EXPECT_EQ(Analyze(Refresh("/") + "<title>404</title>", "http://site.test/dir/page.html"),
              "HTML-Redirection, file not found (document title)");
}

// A running check of one row, so that HandleResult has something to complete.
class HandleResultTest : public ::testing::Test {
protected:
    // Puts the engine into the state of a check whose single row is on its way: one row in total
    // and one running. It can be called repeatedly within a test, and each call discards the
    // previous world, so pointers to its bookmarks or grid rows must not be kept across calls.
    void Start(const std::string& url, const std::string& urlAfterCheck = "") {
        // The old world is destroyed before the new one is built. The assignment below would
        // otherwise construct the new one first and tear the old one down afterwards, with both
        // working on the same global engine state.
        world_.reset();
        world_ = std::make_unique<CheckWorld>();
        world_->AddRows({url});
        TEngineState& s = Engine();
        s.IsCheckRunning = true;
        s.CheckTotal = 1;
        s.CheckRunningCount = 1;
        b()->CheckUrl = url;
        b()->UrlAfterCheck = urlAfterCheck;
        // The recorder and its list outlive the single worlds, so events of an earlier case have
        // to be cleared away, and each new world must be told about the receiver again.
        rowEvents_.clear();
        world_->check.SetCheckRowReceiver(&recorder_);
    }
    // The check is left without running rows and can go.
    void Finish() {
        // After a recheck the row has been dispatched again and the check still counts as running,
        // so the flag is taken back before the world is destroyed.
        Engine().IsCheckRunning = false;
        world_.reset();
    }
    // Looks the bookmark up on each call instead of keeping a pointer, which would dangle after
    // the next Start.
    TBookmark* b() { return world_->BookmarkAt(0); }

    // Receives the check-row events that the completion posts.
    class Recorder : public QObject {
    public:
        explicit Recorder(std::vector<int>& rows) : rows_(rows) {}
        // The type has to be tested before the cast, since other events can reach this object as
        // well and are not TCheckRowEvent. Those go on to QObject; returning true marks a row
        // event as handled.
        bool event(QEvent* e) override {
            if (e->type() != kCheckRowEventType) return QObject::event(e);
            rows_.push_back(static_cast<TCheckRowEvent*>(e)->Row);
            return true;
        }

    private:
        std::vector<int>& rows_;
    };
    // Declaration order matters here: the recorder keeps a reference to this list, so the list
    // comes first. The world comes last and is therefore destroyed first, while the receiver it
    // was given still exists.
    std::vector<int> rowEvents_;
    Recorder recorder_{rowEvents_};
    std::unique_ptr<CheckWorld> world_;
};

// Each case is followed in two steps: first the pair that HandleResult writes, then the state
// after the posted events have run. In the second step a row either keeps its pair and ends the
// check, or has been emptied and sent out again for the browser.
TEST_F(HandleResultTest, RulesDecideThePairAndTheRecheck) {
    struct TCase {
        std::string url;
        std::string body;
        std::int32_t status;
        std::int32_t code;
        // Status code first, then status text. The code stays empty for results that are not
        // reported as an HTTP status or a missing local file.
        TPair pair;
        bool recheck;
    };
    const std::string url = "http://site.test/page";
    // A page of nine bytes is an error and goes to the browser, one of ten bytes is OK. With
    // kResultHttpStatus a 302 reads as a timeout without a code, while 301, 503 and even 0 keep
    // their number and read "error". A bad title found in a page that did load is final and causes
    // no recheck.
    const std::vector<TCase> cases = {
        {url, NormalPage(), 0, kResultPage, {"", "OK"}, false},
        {url, "123456789", 0, kResultPage, {"", "error open URL"}, true},
        {url, "1234567890", 0, kResultPage, {"", "OK"}, false},
        {url, TitledPage("<title>Not Found</title>"), 0, kResultPage, {"", "file not found (document title)"}, false},
        {url, "", 0, kResultBadUrl, {"", "error in URL"}, false},
        {url, "", 0, kResultExcluded, {"", "excluded"}, false},
        {url, "", 0, kResultNotChecked, {"", "not checked"}, false},
        {"/tmp/x", "", 0, kResultLocalMissing, {"404", "file not found"}, false},
        {"/tmp/x", "", 0, kResultLocalFound, {"", "OK"}, false},
        {url, "", 302, kResultHttpStatus, {"", "timeout"}, true},
        {url, "", 400, kResultHttpStatus, {"400", "bad request"}, true},
        {url, "", 401, kResultHttpStatus, {"401", "authentication failure"}, true},
        {url, "", 403, kResultHttpStatus, {"403", "access forbidden"}, true},
        {url, "", 404, kResultHttpStatus, {"404", "file not found"}, true},
        {url, "", 0, kResultHttpStatus, {"0", "error"}, true},
        {url, "", 503, kResultHttpStatus, {"503", "error"}, true},
        {url, "", 301, kResultHttpStatus, {"301", "error"}, true},
        // Only http and https URLs go to the browser.
        {"HTTPS://site.test/page", "", 404, kResultHttpStatus, {"404", "file not found"}, true},
        {"site.test/page", "", 404, kResultHttpStatus, {"404", "file not found"}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.url + " " + std::to_string(c.status) + "/" + std::to_string(c.code));
        Start(c.url);
        // Image 1 is neither of the two outcomes, so the later 0 for a finished row or 2 for a
        // queued one proves that the image was really set.
        world_->grid.Row(0)->SetCellImageIndex(TGridColumns().colImage, 1);
        HandleResult(0, c.body, c.status, c.code);
        // Must be read before the events are processed, because a recheck empties the row
        // afterwards. The assertion also protects the index access in the next line.
        ASSERT_EQ(world_->grid.Row(0)->pairs.size(), 1u);
        EXPECT_EQ(world_->grid.Row(0)->pairs[0], c.pair);
        EXPECT_EQ(b()->ViaBrowser, c.recheck);
        // Row events are posted, not sent, so the recorder sees nothing until the event loop has
        // run here.
        QCoreApplication::processEvents();
        if (c.recheck) {
            // Queued again (empty, image 2, one more to do) and dispatched
            // at once by the completion.
            EXPECT_EQ(world_->FinalPair(0), TPair("", ""));
            EXPECT_EQ(world_->CellPair(0), TPair("", ""));
            EXPECT_EQ(world_->Image(0), 2);
            // Queuing the row again counts as additional work: the total goes from 1 to 2, of
            // which one is done, the first attempt, and one is running, the browser's.
            EXPECT_EQ(Engine().CheckTotal, 2);
            EXPECT_EQ(Engine().CheckDone, 1);
            EXPECT_EQ(Engine().CheckRunningCount, 1);
            EXPECT_EQ(rowEvents_, std::vector<int>{0});
            EXPECT_FALSE(b()->Marked());
            EXPECT_TRUE(Engine().IsCheckRunning);
        } else {
            EXPECT_TRUE(rowEvents_.empty());
            EXPECT_EQ(world_->FinalPair(0), c.pair);
            EXPECT_EQ(world_->Image(0), 0);
            EXPECT_EQ(Engine().CheckTotal, 1);
            // The completion found nothing left: the check is over.
            EXPECT_FALSE(Engine().IsCheckRunning);
        }
        Finish();
    }
}

// The same 404 that would be queued again in the rules test is final here, because the row has
// already been through the browser. With the abort flag set, the outcome is "aborted" whatever
// status and page come in, and the check ends with its only row.
TEST_F(HandleResultTest, BrowserResultsStandAndAbortedRowsAreNotQueued) {
    Start("http://site.test/page");
    b()->ViaBrowser = true;
    HandleResult(0, "", 404, kResultHttpStatus);
    EXPECT_EQ(world_->FinalPair(0), TPair("404", "file not found"));
    EXPECT_FALSE(b()->Marked());

    Start("http://site.test/page");
    SetCheckAbort(true);
    HandleResult(0, NormalPage(), 404, kResultHttpStatus);
    EXPECT_EQ(world_->FinalPair(0), TPair("", "aborted"));
    EXPECT_FALSE(b()->Marked());
    EXPECT_FALSE(Engine().IsCheckRunning);
    Finish();
}

TEST_F(HandleResultTest, ResultsAfterTheCheckAreDropped) {
    Start("http://site.test/page");
    Engine().IsCheckRunning = false;
    // A result that is handled would change this image to 0 or 2, so finding it still at 1 shows
    // that a late result leaves the row alone.
    world_->grid.Row(0)->SetCellImageIndex(TGridColumns().colImage, 1);
    HandleResult(0, NormalPage(), 0, kResultPage);
    EXPECT_TRUE(world_->grid.Row(0)->pairs.empty());
    EXPECT_EQ(world_->Image(0), 1);
    EXPECT_EQ(Engine().CheckDone, 0);
}

TEST_F(HandleResultTest, RedirectedPrefixComparesTheUrlAskedFor) {
    struct TCase {
        std::string url;
        std::string requested;  // empty: the URL as read stands for it
        std::string after;
        bool redirected;
    };
    const std::vector<TCase> cases = {
        {"http://Site.test/Page", "", "http://site.test/page", false},
        {"http://www.site.test/page", "", "http://site.test/page///", false},
        {"http://site.test/page/", "", "http://www.SITE.test/page", false},
        {"http://site.test/page", "", "https://site.test/page", true},
        {"http://site.test/page", "", "", false},
        // What the request line writes in percent form is the same address,
        // whichever side wrote it so (a browser's final URL does).
        {"http://site.test/a b", "", "http://site.test/a%20b", false},
        {"http://site.test/caf\xC3\xA9", "", "http://site.test/caf%C3%A9", false},
        {"http://site.test/a\"b<c>", "", "http://site.test/a%22b%3Cc%3E", false},
        {"http://site.test/?q='x'", "", "http://site.test/?q=%27x%27", false},
        // Escapes that do change an address still count.
        {"http://site.test/a/b", "", "http://site.test/a%2Fb", true},
        // The request left the anchor out and put the scheme in front: the
        // URL asked for decides, not the one as read.
        {"http://site.test/page#top", "http://site.test/page", "http://site.test/page", false},
        {"site.test", "https://site.test", "https://site.test/", false},
        {"http://b\xC3\xBC"
         "cher.test/",
         "http://b\xC3\xBC"
         "cher.test/",
         "http://xn--bcher-kva.test/", false},
        {"http://site.test/old", "http://site.test/old", "http://site.test/new", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.url + " -> " + c.after);
        Start(c.url, c.after);
        // Has to follow Start, which creates the bookmark anew. The URL after the check can be
        // passed to Start, the requested one cannot.
        b()->RequestedUrl = c.requested;
        // Called directly, without HandleResult, so no rule about pages or rechecks can interfere.
        // Only the prefix is decided here, and it goes in front of the text given: "OK" becomes
        // "redirected, OK".
        SetResult(0, "", "OK");
        EXPECT_EQ(world_->FinalPair(0), TPair("", c.redirected ? "redirected, OK" : "OK"));
        EXPECT_EQ(world_->CellPair(0), world_->FinalPair(0));
        Finish();
    }
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
