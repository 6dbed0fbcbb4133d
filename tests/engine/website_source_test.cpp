/*
 * Runs LoadBookmarks with the web-site source selected and a scripted dialog in place of a real
 * one. An accepted address replaces the bookmark list with one root row, stores the crawl settings
 * in the engine state and starts the check. A refused scheme or a cancelled dialog must start no
 * check, and what happens to the rows then depends on what was loaded before. Each test sets
 * answer_ first, calls LoadBookmarks, then reads the list, the engine state and the recorders.
 */
#include "engine/sources/website_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "engine_test_env.h"
#include "support/main_window_grid.h"
#include "support/main_window_recorder.h"

namespace {

// SetUp hands the engine the address of window_ and hooks that capture this fixture, so they are
// usable only while the test object lives. env_ is declared first and is therefore built before
// the grid and the window and destroyed after them.
class WebsiteSource : public ::testing::Test {
protected:
    void SetUp() override {
        grid_.Bind(Engine().Ui);
        Engine().Ui.MainWindow = &window_;
        Engine().Ui.ShowInfoMessageHook = [this](std::string_view text) { messages_.emplace_back(text); };
        Engine().Ui.WebsiteDialogHook = [this] {
            // answer_ is read when the dialog is asked for, so a test can change it between two
            // loads.
            ++dialogs_;
            return answer_;
        };
        Engine().CurrentSource = std::string(kSourceWebsite);
    }

    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (int i = 0; i < BookmarkList()->Count(); ++i) urls.push_back(BookmarkList()->Item(i)->Url());
        return urls;
    }

    bvtest::EngineTestEnv env_;
    bvtest::MainWindowGrid grid_;
    bvtest::InMemoryMainWindow window_;
    TWebsiteDialogAnswer answer_;
    std::vector<std::string> messages_;
    int dialogs_ = 0;
};

TEST_F(WebsiteSource, AcceptedRootIsTheOnlyRowAndTheCheckStarts) {
    AddBookmark("", "https://old.test/", "old", "", "", "");
    // The list of URL parts carries outer blanks and a final line break on purpose. They must be
    // trimmed, while the break between the two entries stays: the stored text is
    // "/private\r\n/logout".
    answer_ = {true, "file:///srv/site/index.html", 3, false, true, "  /private\r\n/logout \r\n"};
    LoadBookmarks();
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(Urls(), std::vector<std::string>{"file:///srv/site/index.html"});
    EXPECT_EQ(grid_.GetCount(), 1);
    EXPECT_EQ(BookmarkList()->Item(0)->Name, "file:///srv/site/index.html");
    EXPECT_EQ(window_.checkAllCalls, 1);
    EXPECT_EQ(window_.updateSourceCaptionCalls, 1);
    const TEngineState& s = Engine();
    EXPECT_EQ(s.CheckFile.FileName, "file:///srv/site/index.html");
    EXPECT_EQ(s.CrawlRootUrl, "file:///srv/site/index.html");
    EXPECT_EQ(s.CrawlLinkDepth, 3);
    EXPECT_FALSE(s.CrawlExternalLinks);
    EXPECT_EQ(s.CrawlDontFollowUrls, "/private\r\n/logout");
    EXPECT_TRUE(messages_.empty());

    // The list of URL parts counts only while its box is checked.
    answer_ = {true, "https://site.test/", 2, true, false, "/private"};
    LoadBookmarks();
    EXPECT_EQ(Engine().CrawlDontFollowUrls, "");
    EXPECT_TRUE(Engine().CrawlExternalLinks);
    EXPECT_EQ(Urls(), std::vector<std::string>{"https://site.test/"});
    // The count runs on over both loads, so 2 means one check for each accepted site.
    EXPECT_EQ(window_.checkAllCalls, 2);
}

TEST_F(WebsiteSource, OtherSchemeShowsTheMessageAndLeavesTheListEmpty) {
    AddBookmark("", "https://old.test/", "old", "", "", "");
    answer_ = {true, "ftp://x.test", 2, true, false, ""};
    LoadBookmarks();
    EXPECT_EQ(messages_, std::vector<std::string>{"Supported protocols: HTTPS, HTTP and local files."});
    // The old row goes although the new address is refused.
    EXPECT_TRUE(Urls().empty());
    EXPECT_EQ(grid_.GetCount(), 0);
    EXPECT_EQ(window_.checkAllCalls, 0);
}

TEST_F(WebsiteSource, CancelEmptiesOnlyWhenNoSiteWasLoaded) {
    // Rows of another source go when the first web-site dialog is cancelled.
    AddBookmark("", "https://other-source.test/", "x", "", "", "");
    // A default answer has Accepted false, which is how the dialog reports a cancel.
    answer_ = {};
    LoadBookmarks();
    EXPECT_TRUE(Urls().empty());

    answer_ = {true, "https://site.test/", 2, true, false, ""};
    LoadBookmarks();
    // A second row beside the root shows that the next cancel keeps the whole list, not just the
    // root row.
    AddBookmark("", "https://site.test/page", "page", "", "", "");
    answer_ = {};
    LoadBookmarks();
    EXPECT_EQ(Urls(), (std::vector<std::string>{"https://site.test/", "https://site.test/page"}));
    EXPECT_EQ(Engine().CrawlRootUrl, "https://site.test/");
    // Three loads, one of them accepted: neither cancel starts a check.
    EXPECT_EQ(window_.checkAllCalls, 1);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
