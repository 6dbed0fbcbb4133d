/*
 * Exercises LoadBookmarks and ClearBookmarks through the global engine state, checking which
 * columns appear, which rows survive a reload and what is left behind when a reader throws. A test
 * chooses its source by writing Engine().CurrentSource and then calls LoadBookmarks, which fills
 * both the bound grid and BookmarkList(). The state outlives a single test, so the fixture resets
 * it on both sides of each one.
 */
#include "engine/sources/bookmark_sources.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "engine_test_env.h"
#include "support/places_fixture.h"
#include "support/main_window_grid.h"

namespace {

class BookmarkSources : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        grid_.Bind(Engine().Ui);
        // The hook captures this and writes to cursor_, so it must not be called once the fixture
        // is gone.
        Engine().Ui.SetBusyCursorHook = [this](int mode) { cursor_.push_back(mode); };
        // The Chromium and file sources have their own readers: no file, no dialog answer.
        Engine().Ui.ShowInfoMessageHook = [](std::string_view) {};
    }
    void TearDown() override { ResetEngineState(); }

    bvtest::MainWindowGrid grid_;
    std::vector<int> cursor_;
};

TEST_F(BookmarkSources, ColumnsFollowTheSource) {
    struct Case {
        std::string source;
        bool name, folder, path, linkedFrom;
    };
    // An empty or unknown source falls back to the same columns as a CSV file, so "nonsense" shows
    // name, folder and path but not colLinkFoundIn.
    const Case cases[] = {
        {"HTML file", false, false, true, false},
        {"Website / Homepage", false, false, false, true},
        {"Google Chrome", true, true, true, false},
        {"CSV file", true, true, true, false},
        {"", true, true, true, false},
        {"nonsense", true, true, true, false},
    };
    const TGridColumns c = grid_.Columns;
    for (const Case& k : cases) {
        Engine().CurrentSource = k.source;
        LoadBookmarks();
        EXPECT_EQ(grid_.IsColumnVisible(c.colName), k.name) << k.source;
        EXPECT_EQ(grid_.IsColumnVisible(c.colFolder), k.folder) << k.source;
        EXPECT_EQ(grid_.IsColumnVisible(c.colAbsolutePath), k.path) << k.source;
        EXPECT_EQ(grid_.IsColumnVisible(c.colLinkFoundIn), k.linkedFrom) << k.source;
        EXPECT_TRUE(grid_.IsColumnVisible(c.colUrl)) << k.source;
    }
}

TEST_F(BookmarkSources, LoadingEmptiesTheListExceptForTheWebsite) {
    bvtest::TempDir dir;
    Engine().TempDir = dir.File("temp");
    Engine().BookmarkFirefox3 = dir.File("places.sqlite");
    ASSERT_EQ(bvtest::CreatePlacesDb(Engine().BookmarkFirefox3,
                                     bvtest::PlacesRows().Roots().Bookmark(10, "3", 1, "https://a.test/", "a").Sql()),
              "");
    // The database holds one bookmark and is loaded twice; a count of 1 rather than 2 shows that
    // the second load emptied the list first.
    Engine().CurrentSource = std::string(kSourceFirefox);
    LoadBookmarks();
    LoadBookmarks();
    EXPECT_EQ(grid_.GetCount(), 1);
    EXPECT_EQ(BookmarkList()->Count(), 1);

    // A web site loaded before keeps its rows when its dialog is cancelled
    // (no dialog hook: cancelled).
    Engine().CurrentSource = std::string(kSourceWebsite);
    Engine().CrawlRootUrl = "https://a.test/";
    LoadBookmarks();
    EXPECT_EQ(grid_.GetCount(), 1);
    EXPECT_EQ(Engine().CrawlRootUrl, "https://a.test/");

    // Clearing resets the file name but leaves Text as it was.
    Engine().CheckFile.FileName = "/tmp/x.htm";
    Engine().CheckFile.Text = "text";
    ClearBookmarks();
    EXPECT_EQ(grid_.GetCount(), 0);
    EXPECT_EQ(BookmarkList()->Count(), 0);
    EXPECT_EQ(Engine().CrawlRootUrl, "");
    EXPECT_EQ(Engine().CheckFile.FileName, "");
    EXPECT_EQ(Engine().CheckFile.Text, "text");
}

TEST_F(BookmarkSources, AThrowingReaderLeavesTheBracketAndCursorClosed) {
    // The exception starts inside the file dialog and has to reach the caller, yet the grid's
    // update count must be back at 0 and the cursor switched on (1) and off (0) again.
    Engine().Ui.OpenFileDialogHook = [](std::string_view, std::string_view) -> std::string {
        throw std::runtime_error("bad file");
    };
    Engine().CurrentSource = std::string(kSourceCsvFile);
    EXPECT_THROW(LoadBookmarks(), std::runtime_error);
    EXPECT_EQ(grid_.UpdateCount(), 0);
    EXPECT_EQ(cursor_, (std::vector<int>{1, 0}));
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
