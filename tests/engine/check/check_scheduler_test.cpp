/*
 * Runs whole bookmark checks against a local HTTP server, files on disk and a scripted browser
 * recheck, and compares the pair of code and text that a row ends up with. StartCheck marks rows
 * and posts events for up to six of them; CheckSingleBookmark handles one row, and a completion
 * makes room for the next marked row. Some failed rows go through the browser runner afterwards,
 * which can replace their first pair. Progress and the abort flag live in global state, so a
 * CheckWorld is made per scenario. Tests that install a RowEventRecorder must call
 * CheckSingleBookmark themselves, or the check does not move on.
 */
#include "engine/check/check_scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "check_test_world.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"

namespace {

using bvtest::CheckWorld;
using bvtest::FakeRecheckRunner;
using bvtest::HttpResponseBytes;
using bvtest::NormalPage;
using bvtest::THttpScript;
using bvtest::THttpTestServer;
using bvtest::TPair;

THttpScript HtmlPage(std::string_view body) {
    return THttpScript::Response(200, {"Content-Type: text/html; charset=utf-8"}, body);
}

// The target is inserted as given, so a caller can pass a path from the root or one relative to
// the page.
std::string RefreshPage(std::string_view target) {
    return "<html><head><meta http-equiv=\"refresh\" content=\"0; URL=" + std::string(target) +
           "\"><title>Moved</title></head><body>This page has moved.</body></html>";
}

// The fixture site: one target per kind of answer.
void ServeFixtureSite(THttpTestServer& server) {
    server.Answer("/ok", HtmlPage(NormalPage()));
    server.Answer("/moved", THttpScript::Redirect(302, "/ok"));
    server.Answer("/missing", THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Oops")));
    server.Answer("/forbidden", THttpScript::Response(403, {"Content-Type: text/html"}, NormalPage("No")));
    server.Answer("/auth", THttpScript::Response(401, {"Content-Type: text/html"}, NormalPage("Who")));
    server.Answer("/bad", THttpScript::Response(400, {"Content-Type: text/html"}, NormalPage("Bad")));
    server.Answer("/broken", THttpScript::Response(500, {"Content-Type: text/html"}, NormalPage("Err")));
    // A redirect status without a Location header leaves nowhere to go; the check reports this row
    // as "timeout".
    server.Answer("/nolocation", THttpScript::Response(302, {"Content-Type: text/html"}, NormalPage("Go")));
    server.Answer("/tiny", HtmlPage("tiny!"));
    server.Answer("/soft404", HtmlPage(NormalPage("404 - Not Found")));
    // The two refresh pages differ in where they lead. From /dir/away.html the target
    // /other/page.html lies in another folder and counts as "HTML-Redirection", while page2.html
    // resolves to /dir/page2.html beside the page and leaves the result at "OK".
    server.Answer("/dir/away.html", HtmlPage(RefreshPage("/other/page.html")));
    server.Answer("/dir/same.html", HtmlPage(RefreshPage("page2.html")));
    server.Answer("/excluded", HtmlPage(NormalPage()));
}

// Receives the posted check-row events instead of handling them.
class RowEventRecorder : public QObject {
public:
    // Returning true tells Qt that the event was handled. The row number is copied out because Qt
    // deletes a posted event after delivery. Other event types go to the base class, so the object
    // otherwise behaves like a plain QObject.
    bool event(QEvent* e) override {
        if (e->type() != kCheckRowEventType) return QObject::event(e);
        rows.push_back(static_cast<TCheckRowEvent*>(e)->Row);
        return true;
    }
    // Rows in the order of delivery. Nothing is removed, so a test keeps its own index of how far
    // it has come.
    std::vector<int> rows;
};

TEST(CheckSchedulerTest, FixtureSiteGetsItsResultsAndFailedRowsOneRecheck) {
    THttpTestServer server;
    ServeFixtureSite(server);
    bvtest::TRefusedPort refused;
    CheckWorld world;
    FakeRecheckRunner runner;
    Engine().CurrentSource = std::string(kSourceTextFile);
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(refused.Port()) + "/x";
    Engine().ExclusionList.Add(server.Url("/excluded"));

    // "first" is the pair of the HTTP or local pass, even where the recheck replaces it later;
    // "recheck" says whether the row must then be handed to the browser.
    struct TCase {
        std::string url;
        TPair first;
        bool recheck;
    };
    // Not each unsuccessful result leads to a recheck: a page found missing by its title, a
    // malformed URL, an excluded address and an unsupported scheme keep their first pair. The code
    // is empty unless the server sent an error status or no connection came about, which is
    // reported as "0".
    const std::vector<TCase> cases = {
        {server.Url("/ok"), {"", "OK"}, false},
        {server.Url("/moved"), {"", "redirected, OK"}, false},
        {server.Url("/missing"), {"404", "file not found"}, true},
        {server.Url("/forbidden"), {"403", "access forbidden"}, true},
        {server.Url("/auth"), {"401", "authentication failure"}, true},
        {server.Url("/bad"), {"400", "bad request"}, true},
        {server.Url("/broken"), {"500", "error"}, true},
        {server.Url("/nolocation"), {"", "timeout"}, true},
        {refusedUrl, {"0", "error"}, true},
        {"http://nosuch.invalid/page", {"0", "error"}, true},
        {server.Url("/tiny"), {"", "error open URL"}, true},
        {server.Url("/soft404"), {"", "file not found (document title)"}, false},
        {server.Url("/dir/away.html"), {"", "HTML-Redirection"}, false},
        {server.Url("/dir/same.html"), {"", "OK"}, false},
        {"http://", {"", "error in URL"}, false},
        {server.Url("/excluded"), {"", "excluded"}, false},
        {"mailto:someone@example.com", {"", "not checked"}, false},
        {"ftp://ftp.example.com/file.zip", {"", "not checked"}, false},
    };
    // Row numbers follow this order, so row i of the grid belongs to cases[i] in the checks below.
    std::vector<std::string> urls;
    for (const TCase& c : cases) urls.push_back(c.url);
    world.AddRows(urls);

    // The browser engine finds most of them fine; two stay broken there.
    for (const TCase& c : cases)
        if (c.recheck) runner.Answer(c.url, {200, c.url, NormalPage()});
    // These two come after the loop, which has already registered a 200 page for the same URLs;
    // the later answer has to win. Rows 3 and 10 therefore keep an error after their recheck.
    runner.Answer(server.Url("/forbidden"), {403, server.Url("/forbidden"), NormalPage("No")});
    runner.Answer(server.Url("/tiny"), {200, server.Url("/tiny"), "tiny!"});

    world.RunCheck();

    int rechecks = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        const int row = static_cast<int>(i);
        SCOPED_TRACE(c.url);
        EXPECT_EQ(world.FirstPair(row), c.first);
        // Here count tells whether the URL reached the runner at all, not how often. A second
        // recheck of the same row would show up in the comparison of TotalCalls below.
        EXPECT_EQ(runner.Calls().count(c.url), c.recheck ? 1u : 0u);
        EXPECT_EQ(world.Image(row), 0);
        EXPECT_FALSE(world.BookmarkAt(row)->Marked());
        // What the user sees in the cells must match what the bookmark stores.
        EXPECT_EQ(world.CellPair(row), world.FinalPair(row));
        if (!c.recheck) {
            EXPECT_EQ(world.FinalPair(row), c.first);
            // The grid row records the pairs written to it: one for the first pass and a second
            // one for a recheck. A lone pair shows that nothing overwrote the result in between.
            EXPECT_EQ(world.grid.Row(row)->pairs.size(), 1u);
        } else {
            ++rechecks;
            EXPECT_TRUE(world.BookmarkAt(row)->ViaBrowser);
            EXPECT_EQ(world.grid.Row(row)->pairs.size(), 2u);
        }
    }
    // The recheck's answer is the final pair.
    EXPECT_EQ(world.FinalPair(2), TPair("", "OK"));
    // The browser got 403 as well, so the row ends as it began, but through the recheck's own
    // answer.
    EXPECT_EQ(world.FinalPair(3), TPair("403", "access forbidden"));
    EXPECT_EQ(world.FinalPair(10), TPair("", "error open URL"));
    EXPECT_EQ(runner.TotalCalls(), rechecks);

    // A 404 costs two requests, a 200 one.
    EXPECT_EQ(server.RequestCount("/missing"), 2);
    EXPECT_EQ(server.RequestCount("/ok"), 2);  // once for itself, once as /moved's target
    EXPECT_EQ(server.RequestCount("/moved"), 1);
    EXPECT_EQ(server.RequestCount("/excluded"), 0);

    const TEngineState& s = Engine();
    // A recheck counts as a further unit of work. The 18 rows and their 9 rechecks make a total of
    // 27, and CheckDone has to reach the same number for the check to end.
    EXPECT_EQ(s.CheckTotal, static_cast<int>(cases.size()) + rechecks);
    EXPECT_EQ(s.CheckDone, s.CheckTotal);
    EXPECT_EQ(s.CheckRunningCount, 0);
    EXPECT_TRUE(world.grid.AllowSort());
    EXPECT_EQ(world.grid.UpdateDepth(), 0);
    ASSERT_FALSE(world.cursorModes.empty());
    // The busy cursor starts with mode 2 and has to be back at 0 at the end.
    EXPECT_EQ(world.cursorModes.front(), 2);
    EXPECT_EQ(world.cursorModes.back(), 0);
    EXPECT_TRUE(world.dialogs.empty());
    // The progress never shows more than the total; the last text is the
    // empty one of the end.
    ASSERT_FALSE(world.window.statusTexts.empty());
    EXPECT_EQ(world.window.statusTexts.back(), "");
    for (const std::string& t : world.window.statusTexts) {
        if (t.empty()) continue;
        int n = 0;
        int total = 0;
        // Both numbers must be readable from the text. A text in another format fails here instead
        // of slipping past the comparison.
        ASSERT_EQ(std::sscanf(t.c_str(), "Check: %d/%d", &n, &total), 2) << t;
        EXPECT_LE(n, total) << t;
    }
    // The request carried the check's settings.
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().Header("Accept-Language"), "en");
    EXPECT_EQ(requests.front().Header("User-Agent"), GetCheckUserAgent());
}

TEST(CheckSchedulerTest, BareHostIsHttpsInBrowserSourcesAndNotCheckedInFiles) {
    FakeRecheckRunner runner;
    {
        // The block ends this world before the next one is made, so the two sources do not share
        // rows or a running check.
        CheckWorld world;
        Engine().CurrentSource = std::string(kSourceChrome);
        world.AddRows({"nosuch.invalid"});
        world.RunCheck();
        EXPECT_EQ(world.BookmarkAt(0)->CheckUrl, "https://nosuch.invalid");
        // Only the beginning is compared, so a slash added after the host does not matter.
        EXPECT_TRUE(world.BookmarkAt(0)->UrlAfterCheck.starts_with("https://nosuch.invalid"));
        // The URL asked for was the one with "https://": no redirection.
        EXPECT_EQ(world.FinalPair(0), TPair("0", "error"));
        // One pair means the failure was not handed to the browser, unlike the unreachable host in
        // the fixture site test. The runner's total of 0 at the end confirms it.
        EXPECT_EQ(world.grid.Row(0)->pairs.size(), 1u);
    }
    {
        CheckWorld world;
        Engine().CurrentSource = std::string(kSourceTextFile);
        world.AddRows({"nosuch.invalid"});
        world.RunCheck();
        EXPECT_EQ(world.FinalPair(0), TPair("", "not checked"));
    }
    EXPECT_EQ(runner.TotalCalls(), 0);
}

TEST(CheckSchedulerTest, RequestUrlHasBlanksEncodedNoAnchorAndItsReferencesAsRead) {
    THttpTestServer server;
    // The path holds a literal "&amp;", so a request in which the reference had been turned into
    // "&" would miss this answer.
    server.Answer("/a&amp;b%20c", HtmlPage(NormalPage()));
    FakeRecheckRunner runner;
    CheckWorld world;
    // Upper-case scheme, a blank, an anchor, and "&amp;" that the reader
    // left in the address (a browser's bookmark of exactly that address).
    std::string url = server.Url("/a&amp;b c#part");
    url.replace(0, 4, "HTTP");
    world.AddRows({url});
    world.RunCheck();
    EXPECT_EQ(server.RequestCount("/a&amp;b%20c"), 1);
    // The total is compared too, since the count for one path would not reveal an extra request
    // under another spelling.
    EXPECT_EQ(server.RequestCount(), 1);
    // The final URL is the one asked for: no redirection.
    EXPECT_EQ(world.FinalPair(0), TPair("", "OK"));
    EXPECT_EQ(runner.TotalCalls(), 0);
}

TEST(CheckSchedulerTest, LocalFilesAndFoldersAreCheckedOnDisk) {
    CheckWorld world;
    FakeRecheckRunner runner;
    bvtest::TempDir site;
    bvtest::WriteFileBytes(site.File("a b.html"), NormalPage());
    // The file on disk has a blank in its name, so "%20" has to be decoded for row 0, while row 3
    // names the same file as a plain path. Row 2 is a folder, which counts as found when it
    // exists.
    const std::vector<std::string> urls = {
        "file://" + site.Path() + "/a%20b.html",
        "file://" + site.Path() + "/missing.html",
        "file://" + site.Path(),
        site.File("a b.html"),
        "  file://" + site.Path() + "/a%20b.html  ",
        "file:///C|/docs/page.htm",
        "file://otherhost/share/page.htm",
    };
    world.AddRows(urls);
    world.RunCheck();

    EXPECT_EQ(world.FinalPair(0), TPair("", "OK"));
    EXPECT_EQ(world.FinalPair(1), TPair("404", "file not found"));
    EXPECT_EQ(world.FinalPair(2), TPair("", "OK"));
    // Checked in its "file://" form, which is what was asked for: no
    // server moved it.
    EXPECT_EQ(world.FinalPair(3), TPair("", "OK"));
    EXPECT_EQ(world.BookmarkAt(3)->UrlAfterCheck, "file://" + site.File("a b.html"));
    // The URL as read had blanks around it.
    EXPECT_EQ(world.FinalPair(4), TPair("", "OK"));
    // A drive form is tested with ':' after the drive letter; no drive exists here.
    EXPECT_EQ(world.BookmarkAt(5)->UrlAfterCheck, "file:///C:/docs/page.htm");
    EXPECT_EQ(world.FinalPair(5), TPair("404", "file not found"));
    EXPECT_EQ(world.FinalPair(6), TPair("404", "file not found"));
    EXPECT_EQ(runner.TotalCalls(), 0);
    for (int row = 0; row < world.grid.GetCount(); ++row) EXPECT_EQ(world.Image(row), 0);
}

TEST(CheckSchedulerTest, LocalPathsInBrowserSourcesAreCheckedOnDiskAtOnceWithoutAClient) {
    CheckWorld world;
    FakeRecheckRunner runner;
    RowEventRecorder recorder;
    // With the recorder as receiver the posted events are merely collected, so the test decides
    // when a row is checked and can look at it right after the call.
    world.check.SetCheckRowReceiver(&recorder);
    Engine().CurrentSource = std::string(kSourceChrome);
    bvtest::TempDir site;
    // '#' and blanks are legal in file names. For an absolute path, "a#b.html" must be looked up
    // whole; cutting at '#' as in a web address would search for a file named "a" and report 404.
    for (const char* name : {"a.html", "a b.html", "a#b.html", "x #1 y.html"})
        bvtest::WriteFileBytes(site.File(name), NormalPage());

    struct TCase {
        std::string url;
        TPair pair;
    };
    // An absolute path is checked in its "file://" form; no server moved it.
    const std::vector<TCase> cases = {
        {site.File("a.html"), {"", "OK"}},
        {site.File("a b.html"), {"", "OK"}},
        {site.File("a#b.html"), {"", "OK"}},
        {site.File("x #1 y.html"), {"", "OK"}},
        {site.Path(), {"", "OK"}},
        {site.File("missing.html"), {"404", "file not found"}},
        {site.File("no such #2.html"), {"404", "file not found"}},
        {"file://" + site.File("a.html"), {"", "OK"}},
        {"file://" + site.Path() + "/a%20b.html", {"", "OK"}},
        {"file://" + site.File("missing.html"), {"404", "file not found"}},
    };
    for (const TCase& c : cases) world.AddRows({c.url});
    world.StartCheck();

    // Each row's result is written inside its own check, not by a worker later.
    std::size_t handled = 0;
    const bool ended = bvtest::WaitWithEvents(
        [&] {
            // An index is used because the list grows while events are delivered, which could
            // invalidate an iterator.
            while (handled < recorder.rows.size()) {
                const int row = recorder.rows[handled++];
                world.check.CheckSingleBookmark(row);
                // The pair must be set as soon as the call returns. If a worker wrote it later,
                // the text would still be empty here.
                EXPECT_NE(world.FinalPair(row).second, "") << cases[static_cast<std::size_t>(row)].url;
            }
            return !Engine().IsCheckRunning;
        },
        30000);
    ASSERT_TRUE(ended);
    // Ten rows exceed the six slots, so the last four arrive only if the completions keep posting
    // further rows.
    ASSERT_EQ(handled, cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        const int row = static_cast<int>(i);
        EXPECT_EQ(world.FinalPair(row), cases[i].pair);
        EXPECT_TRUE(world.BookmarkAt(row)->UrlAfterCheck.starts_with("file://"));
        EXPECT_FALSE(world.BookmarkAt(row)->ViaBrowser);
    }
    // Nothing went to the network: no client was made, no browser recheck.
    EXPECT_EQ(world.clients.made, 0);
    EXPECT_EQ(runner.TotalCalls(), 0);
}

TEST(CheckSchedulerTest, DispatchPostsAtMostSixRowsFromTheTop) {
    {
        CheckWorld world;
        RowEventRecorder recorder;
        world.check.SetCheckRowReceiver(&recorder);
        world.AddRows({"mailto:a", "mailto:b", "mailto:c"});
        // The rows are already counted as running once posted, although the receiver sees them
        // only when events are processed.
        world.StartCheck();
        // Posted, not handled inside the dispatch.
        EXPECT_EQ(Engine().CheckRunningCount, 3);
        EXPECT_TRUE(recorder.rows.empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.rows, (std::vector<int>{0, 1, 2}));
        for (int row : recorder.rows) world.check.CheckSingleBookmark(row);
        EXPECT_FALSE(Engine().IsCheckRunning);
    }
    {
        CheckWorld world;
        RowEventRecorder recorder;
        world.check.SetCheckRowReceiver(&recorder);
        std::vector<std::string> urls;
        for (int i = 0; i < 20; ++i) urls.push_back("mailto:x" + std::to_string(i));
        world.AddRows(urls);
        world.StartCheck();
        QCoreApplication::processEvents();
        // Twenty rows are marked but six are posted, the lowest row numbers first. A row's place
        // in the grid thus decides when its turn comes.
        EXPECT_EQ(recorder.rows, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(world.window.statusTexts.size(), 1u);

        // Each completion posts the next marked row.
        world.check.CheckSingleBookmark(3);
        EXPECT_EQ(world.FinalPair(3), TPair("", "not checked"));
        // The first number includes rows that are still running: one row is done and six are under
        // way again, which gives 7 of 20.
        EXPECT_EQ(world.window.statusTexts.back(), "Check: 7/20");
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.rows.size(), 7u);
        EXPECT_EQ(recorder.rows.back(), 6);

        // The rest of the rows, handled as they come.
        for (std::size_t i = 0; i < recorder.rows.size(); ++i) {
            // Row 3 was handled above, so it is skipped. Processing events in each round delivers
            // the row that the completion posted before the loop reads the size again; without it
            // the loop would stop after the seven rows known so far.
            if (recorder.rows[i] != 3) world.check.CheckSingleBookmark(recorder.rows[i]);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(recorder.rows.size(), 20u);
        EXPECT_FALSE(Engine().IsCheckRunning);
        EXPECT_EQ(Engine().CheckDone, 20);
    }
}

TEST(CheckSchedulerTest, OnlySelectedRowsAreResetAndChecked) {
    CheckWorld world;
    world.AddRows({"mailto:a", "mailto:b", "mailto:c"});
    // Row 0 gets an old result in the bookmark and in the cell. A check that reset unselected rows
    // would wipe it.
    world.BookmarkAt(0)->StatusText = "OK";
    world.grid.Row(0)->SetCellText(TGridColumns().colStatusText, "OK");
    world.grid.Select(1);
    // Passing false limits the check to the selection, here row 1. Row 2 has never been checked
    // and must stay empty.
    world.StartCheck(false);
    ASSERT_TRUE(world.WaitForCheckEnd());
    EXPECT_EQ(world.FinalPair(0), TPair("", "OK"));
    EXPECT_EQ(world.CellPair(0), TPair("", "OK"));
    EXPECT_EQ(world.FinalPair(1), TPair("", "not checked"));
    EXPECT_EQ(world.FinalPair(2), TPair("", ""));
}

TEST(CheckSchedulerTest, NothingStartsOnAnEmptyGridOrWhileRunningAndAnEmptyCheckEnds) {
    CheckWorld world;
    // With an empty grid the call returns before it touches the running flag or the cursor.
    world.check.CheckAllBookmarks();
    EXPECT_FALSE(Engine().IsCheckRunning);
    EXPECT_TRUE(world.cursorModes.empty());

    // No row marked: the check ends at once instead of running forever.
    world.AddRows({"mailto:a"});
    world.StartCheck(false);
    EXPECT_FALSE(Engine().IsCheckRunning);
    // The check did start, as the 2 shows, and then found nothing to do. The cursor has to be
    // restored on this short path too.
    EXPECT_EQ(world.cursorModes, (std::vector<int>{2, 0}));

    // The recorder swallows the row event, which holds the check in its running state for as long
    // as the test wants.
    RowEventRecorder recorder;
    world.check.SetCheckRowReceiver(&recorder);
    world.StartCheck();
    EXPECT_TRUE(Engine().IsCheckRunning);
    // The number of menu updates shows whether a second start got past its guard; it must not
    // change while a check is running.
    const int menus = world.window.updateMenusCalls;
    world.check.CheckAllBookmarks();
    EXPECT_EQ(world.window.updateMenusCalls, menus);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.rows.size(), 1u);
    world.check.CheckSingleBookmark(0);
    EXPECT_FALSE(Engine().IsCheckRunning);
}

// Ten rows whose server never answers.
struct StalledSite {
    StalledSite() {
        // This answer covers paths without one of their own, so a test can later give a single
        // path a real response while the others go on stalling.
        server.AnswerOthersWith([](const bvtest::THttpRequestRecord&) { return THttpScript().Stall(); });
        for (int i = 0; i < 10; ++i) urls.push_back(server.Url("/stall" + std::to_string(i)));
    }
    THttpTestServer server;
    std::vector<std::string> urls;
};

// Uses the steady clock, which does not jump when the system time is changed.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(CheckSchedulerTest, SixRequestsAtMostAndTheAbortFlagAloneEndsTheCheck) {
    StalledSite site;
    CheckWorld world;
    FakeRecheckRunner runner;
    world.AddRows(site.urls);
    world.StartCheck();
    ASSERT_TRUE(bvtest::WaitWithEvents([&] { return site.server.RequestCount() >= 6; }, 60000));
    // No seventh request comes while six are running.
    bvtest::WaitWithEvents([] { return false; }, 300);
    // Requests and worker threads are compared separately: six of each, with the seventh row
    // waiting although it is marked.
    EXPECT_EQ(site.server.RequestCount(), 6);
    EXPECT_EQ(world.check.RunningThreads.size(), 6u);
    EXPECT_EQ(world.CellPair(0), TPair("", "checking..."));
    // Image 1 belongs to a row being checked; it must return to 0 however the row ends.
    EXPECT_EQ(world.Image(0), 1);

    const auto start = std::chrono::steady_clock::now();
    // Only the flag is set here, and CheckAbort is not called. The workers have to notice it
    // themselves while they wait for a server that stays silent, and the limit of ten seconds
    // shows that they do not sit out the stall.
    SetCheckAbort(true);
    ASSERT_TRUE(world.WaitForCheckEnd(30000));
    const double seconds = SecondsSince(start);
    EXPECT_LT(seconds, 10.0);

    // A row cut off by the abort gets its own text and no browser recheck, so it is not mistaken
    // for a failed address.
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(world.FinalPair(row), TPair("", "aborted"));
        EXPECT_EQ(world.CellPair(row), TPair("", "aborted"));
        EXPECT_EQ(world.Image(row), 0);
        EXPECT_FALSE(world.BookmarkAt(row)->ViaBrowser);
    }
    // Never dispatched: still marked, cells empty.
    for (int row = 6; row < 10; ++row) {
        EXPECT_TRUE(world.BookmarkAt(row)->Marked());
        EXPECT_EQ(world.CellPair(row), TPair("", ""));
        EXPECT_TRUE(world.grid.Row(row)->pairs.empty());
    }
    EXPECT_EQ(runner.TotalCalls(), 0);
    // The second attempts ended before they connected.
    EXPECT_EQ(site.server.RequestCount(), 6);
    // A finished worker has to leave this list, or the slot would look taken.
    EXPECT_TRUE(world.check.RunningThreads.empty());
}

TEST(CheckSchedulerTest, CheckAbortClosesTheRequestsAndWaitsForTheEnd) {
    StalledSite site;
    CheckWorld world;
    FakeRecheckRunner runner;
    world.AddRows(site.urls);
    world.StartCheck();
    ASSERT_TRUE(bvtest::WaitWithEvents([&] { return site.server.RequestCount() >= 6; }, 60000));

    const auto start = std::chrono::steady_clock::now();
    // The call returns only after the check has ended, so the state is examined straight away
    // without waiting for events.
    world.check.CheckAbort();
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_FALSE(Engine().IsCheckRunning);
    // The flag stays set after the end; the next start clears it, as tested below.
    EXPECT_TRUE(IsCheckAborted());
    for (int row = 0; row < 10; ++row) EXPECT_EQ(world.Image(row), 0);
    for (int row = 0; row < 6; ++row) EXPECT_EQ(world.FinalPair(row), TPair("", "aborted"));
    for (int row = 6; row < 10; ++row) EXPECT_TRUE(world.BookmarkAt(row)->Marked());
    EXPECT_EQ(runner.TotalCalls(), 0);
    EXPECT_EQ(site.server.RequestCount(), 6);

    // A second abort does nothing; the next check starts afresh.
    world.check.CheckAbort();
    // The earlier requests never reached row 9, so this path is asked for the first time in the
    // next check and now gets a page.
    site.server.Answer("/stall9", HtmlPage(NormalPage()));
    world.grid.Select(9);
    world.StartCheck(false);
    EXPECT_FALSE(IsCheckAborted());
    ASSERT_TRUE(world.WaitForCheckEnd());
    EXPECT_EQ(world.FinalPair(9), TPair("", "OK"));
}

TEST(CheckSchedulerTest, QueuedRowsOfAnAbortedCheckEndAsAborted) {
    CheckWorld world;
    bvtest::TempDir dir;
    world.AddRows({"file://" + dir.Path(), "mailto:a"});
    // No events are processed between the start and the abort, so neither row has been looked at
    // yet. Normally the existing folder would give "OK" and the mail address "not checked";
    // "aborted" in both shows that the queued events were not evaluated as usual.
    world.StartCheck();
    // Both row events are queued when the abort comes.
    world.check.CheckAbort();
    EXPECT_FALSE(Engine().IsCheckRunning);
    EXPECT_EQ(world.FinalPair(0), TPair("", "aborted"));
    EXPECT_EQ(world.FinalPair(1), TPair("", "aborted"));
}

TEST(CheckSchedulerTest, ExitSwitchShowsTheCountsAndExitClosesTheWindow) {
    THttpTestServer server;
    server.Answer("/ok", HtmlPage(NormalPage()));
    FakeRecheckRunner runner;
    {
        CheckWorld world;
        Engine().CmdLineExit = true;
        // The answer is the number of the button counted from 1: 2 is "Exit" and asks the window
        // to close, while 1 is "OK" and leaves it open.
        world.dialogAnswer = 2;
        world.AddRows({server.Url("/gone1"), server.Url("/ok"), server.Url("/gone2")});
        // The browser reports 404 for both rows as well, so they remain errors after the recheck
        // and are counted in the dialog.
        runner.Answer(server.Url("/gone1"), {404, server.Url("/gone1"), NormalPage()});
        runner.Answer(server.Url("/gone2"), {404, server.Url("/gone2"), NormalPage()});
        world.RunCheck();
        // The list is sorted when there is something to show; the block below, without errors,
        // expects no sort.
        EXPECT_EQ(world.window.sortClicks, 1);
        ASSERT_EQ(world.dialogs.size(), 1u);
        EXPECT_EQ(world.dialogs[0].title, "");
        // A count above zero is printed in bold and a zero is left plain, which is why the
        // warnings carry no tag here.
        EXPECT_EQ(world.dialogs[0].text, "0 warnings found\r\n<b>2 errors found</b>");
        EXPECT_EQ(world.dialogs[0].buttons, (std::vector<std::string>{"OK", "Exit"}));
        EXPECT_EQ(world.window.closeRequests, 1);
    }
    {
        CheckWorld world;
        Engine().CmdLineExit = true;
        world.dialogAnswer = 1;
        world.AddRows({server.Url("/ok")});
        world.RunCheck();
        EXPECT_EQ(world.window.sortClicks, 0);
        ASSERT_EQ(world.dialogs.size(), 1u);
        EXPECT_EQ(world.dialogs[0].text, "0 warnings found\r\n0 errors found");
        EXPECT_EQ(world.window.closeRequests, 0);
    }
    {
        // Without the switch no box appears.
        CheckWorld world;
        world.AddRows({server.Url("/gone1")});
        world.RunCheck();
        EXPECT_TRUE(world.dialogs.empty());
    }
}

TEST(CheckSchedulerTest, RowsQueuedForTheBrowserMakeNoHttpRequest) {
    THttpTestServer server;
    FakeRecheckRunner runner;
    CheckWorld world;
    world.AddRows({server.Url("/nothing")});
    world.RunCheck();
    // The first pass accounts for both requests, as for /missing in the fixture site test. A third
    // would mean that the recheck had gone out over HTTP as well.
    EXPECT_EQ(server.RequestCount("/nothing"), 2);
    EXPECT_EQ(runner.Calls()[server.Url("/nothing")], 1);
}

TEST(CheckSchedulerTest, ARecheckWithoutAnAnswerLeavesTheFirstResultStanding) {
    THttpTestServer server;
    server.Answer("/gone", THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Gone")));
    // Combines a redirect with a failure: the row keeps both facts as "redirected, file not
    // found", and its final URL is the target, not the address asked for.
    server.Answer("/old", THttpScript::Redirect(302, "/gone"));
    server.Answer("/broken", THttpScript::Response(500, {"Content-Type: text/html"}, NormalPage("Err")));
    server.Answer("/wall", THttpScript::Response(403, {"Content-Type: text/html"}, NormalPage("No")));
    server.Answer("/lost", THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Lost")));
    FakeRecheckRunner runner;
    CheckWorld world;
    struct TCase {
        std::string url;
        TPair final;
        std::string finalUrl;
    };
    const std::vector<TCase> cases = {
        // No answer (status 0): the first result stands, final URL included.
        {server.Url("/gone"), {"404", "file not found"}, server.Url("/gone")},
        {server.Url("/old"), {"404", "redirected, file not found"}, server.Url("/gone")},
        {server.Url("/broken"), {"500", "error"}, server.Url("/broken")},
        // An answer replaces it: a page, or an error of the browser's own.
        {server.Url("/wall"), {"", "OK"}, server.Url("/wall")},
        {server.Url("/lost"), {"404", "redirected, file not found"}, server.Url("/lost-in-browser")},
    };
    runner.Answer(server.Url("/wall"), {200, server.Url("/wall"), NormalPage()});
    // The browser ends at another address than the one asked for. The new pair therefore gains the
    // "redirected" part, which the first 404 did not have.
    runner.Answer(server.Url("/lost"), {404, server.Url("/lost-in-browser"), NormalPage("Lost")});
    std::vector<std::string> urls;
    for (const TCase& c : cases) urls.push_back(c.url);
    world.AddRows(urls);
    world.RunCheck();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int row = static_cast<int>(i);
        SCOPED_TRACE(cases[i].url);
        // The runner was called for the silent rows too, so their unchanged result comes from the
        // handling of status 0 and not from a skipped recheck.
        EXPECT_EQ(runner.Calls()[cases[i].url], 1);
        EXPECT_EQ(world.FinalPair(row), cases[i].final);
        EXPECT_EQ(world.CellPair(row), cases[i].final);
        EXPECT_EQ(world.BookmarkAt(row)->UrlAfterCheck, cases[i].finalUrl);
        EXPECT_EQ(world.Image(row), 0);
        // The saved first result is needed only while a recheck is under way, so it must be empty
        // again once the row is finished.
        EXPECT_FALSE(world.BookmarkAt(row)->ResultBeforeRecheck);
    }
    EXPECT_EQ(Engine().CheckDone, Engine().CheckTotal);
}

TEST(CheckSchedulerTest, AbortKeepsTheFirstResultOfRowsWhoseRecheckRuns) {
    THttpTestServer server;
    // Eight rows that fail: six rechecks fill every slot, two rows wait.
    std::vector<std::string> urls;
    for (int i = 0; i < 8; ++i) {
        const std::string target = "/gone" + std::to_string(i);
        server.Answer(target, THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Gone")));
        urls.push_back(server.Url(target));
    }
    // A browser that answers only once the caller gives up.
    std::atomic<int> running = 0;
    // The runner is global, so the previous one is kept and put back at the end; otherwise later
    // tests would call a lambda whose captured counter no longer exists.
    const TEdgeHelperRunner previous =
        SetEdgeHelperRunner([&](const std::string&, std::int32_t& status, std::string&, std::string&, std::string&,
                                const TEdgeAbortPredicate& aborted) {
            ++running;
            // The loop normally ends through the abort predicate. The deadline of 60 seconds keeps
            // a worker from waiting forever if the abort never arrives.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!aborted() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            status = 404;
        });
    {
        CheckWorld world;
        world.AddRows(urls);
        world.StartCheck();
        // Aborting earlier could catch a row before its recheck began, and the expectations below
        // hold only for rows inside the runner.
        ASSERT_TRUE(bvtest::WaitWithEvents([&] { return running == 6; }, 30000));
        world.check.CheckAbort();
        EXPECT_FALSE(Engine().IsCheckRunning);
        // The lambda refers to the local counter, so the workers must be gone before the runner is
        // replaced and the counter goes out of scope.
        ASSERT_TRUE(world.WaitForWorkersGone());
        // The abort stops the recheck but not the finding made before it. These rows show their
        // first 404 rather than "aborted", and they are no longer marked.
        for (int row = 0; row < 6; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(world.FinalPair(row), TPair("404", "file not found"));
            EXPECT_EQ(world.CellPair(row), TPair("404", "file not found"));
            EXPECT_EQ(world.BookmarkAt(row)->UrlAfterCheck, urls[static_cast<std::size_t>(row)]);
            EXPECT_FALSE(world.BookmarkAt(row)->Marked());
            EXPECT_EQ(world.Image(row), 0);
        }
        // Never dispatched: their cells stay cleared until the next check.
        for (int row = 6; row < 8; ++row) EXPECT_EQ(world.CellPair(row), TPair("", ""));
    }
    SetEdgeHelperRunner(previous);
}

TEST(CheckSchedulerTest, ACheckOfSomeRowsKeepsTheFinalUrlsOfTheOthers) {
    THttpTestServer server;
    server.Answer("/a", THttpScript::Redirect(301, "/a2"));
    server.Answer("/a2", HtmlPage(NormalPage()));
    server.Answer("/b", THttpScript::Redirect(301, "/b2"));
    server.Answer("/b2", HtmlPage(NormalPage()));
    CheckWorld world;
    world.AddRows({server.Url("/a"), server.Url("/b")});
    world.RunCheck();
    // An assertion that stops the test, since the comparison at the end means nothing unless the
    // first check stored the redirect target for row 1.
    ASSERT_EQ(world.BookmarkAt(1)->UrlAfterCheck, server.Url("/b2"));
    // Only row 0 again.
    world.grid.Select(0);
    world.StartCheck(false);
    ASSERT_TRUE(world.WaitForCheckEnd());
    EXPECT_EQ(world.BookmarkAt(0)->UrlAfterCheck, server.Url("/a2"));
    // The new check resets the rows it is going to visit. Row 1 is not among them, so its address
    // and its "redirected, OK" both come from the first run.
    EXPECT_EQ(world.BookmarkAt(1)->UrlAfterCheck, server.Url("/b2"));
    EXPECT_EQ(world.FinalPair(1), TPair("", "redirected, OK"));
}

TEST(CheckSchedulerTest, ManyMarkedRowsAreFoundFromTheListsHint) {
    CheckWorld world;
    RowEventRecorder recorder;
    world.check.SetCheckRowReceiver(&recorder);
    // The addresses are all alike and need no network, so the cost lies in finding the next marked
    // row 3000 times.
    std::vector<std::string> urls(3000, "mailto:x");
    world.AddRows(urls);
    world.StartCheck();
    std::size_t handled = 0;
    while (Engine().IsCheckRunning) {
        // A completed row posts the next one, which reaches the recorder only through event
        // processing. Without this call the loop would never end, as handled would catch up while
        // the check still runs.
        QCoreApplication::processEvents();
        while (handled < recorder.rows.size()) world.check.CheckSingleBookmark(recorder.rows[handled++]);
    }
    ASSERT_EQ(recorder.rows.size(), 3000u);
    // The rows must come strictly from top to bottom, without a gap or a repeat.
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(recorder.rows[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(NextMarkedRow(), -1);

    // A row marked again below the hint is found again.
    world.BookmarkAt(5)->SetMarked(true);
    EXPECT_EQ(NextMarkedRow(), 5);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
