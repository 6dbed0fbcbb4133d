/*
 * Tests how bookmarks become rows of the result grid and how the two stay linked. AddBookmark
 * makes a bookmark and its row together, RebuildGridRows makes the rows anew from the list's
 * order, MarkRowsForCheck sets marks from the selection, and FindDuplicateBookmarks shows only
 * groups of equal URLs. The link runs both ways, from row to bookmark and from bookmark to row
 * number, and has to be renewed whenever the rows change. The grid belongs to the fixture and is
 * handed to the engine before bookmarks are added.
 */
#include "engine/sources/bookmark_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_orders.h"
#include "support/main_window_grid.h"

namespace {

class BookmarkRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        // Set before bookmarks are added, because AddBookmark makes a row only when there is a
        // grid.
        Engine().Ui.Grid = &grid;
        CreateBookmarkList();
    }
    void TearDown() override {
        // The rows go first, while the bookmarks they lead to still exist.
        grid.Clear();
        ResetEngineState();
    }

    // Takes the URL first, unlike AddBookmark, which starts with the folder. The result is null
    // when the engine has no grid.
    static IResultGridRow* Add(const char* url, const char* name = "", const char* folder = "") {
        return AddBookmark(folder, url, name, "", "", "");
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int i = 0; i < grid.GetCount(); ++i) texts.push_back(grid.Row(i)->GetCellText(column));
        return texts;
    }
    std::vector<int> Images() const {
        std::vector<int> images;
        for (int i = 0; i < grid.GetCount(); ++i)
            images.push_back(grid.Row(i)->GetCellImageIndex(Engine().Ui.Columns.colImage));
        return images;
    }

    bvtest::MainWindowGrid grid;
};

TEST_F(BookmarkRowsTest, AddBookmarkFillsBookmarkAndRow) {
    const TGridColumns& c = Engine().Ui.Columns;
    IResultGridRow* row = AddBookmark("Bar\tTech\tC++", "http://a.example/", "A page", "13300000000",
                                      "42", "http://from/");
    ASSERT_NE(row, nullptr);
    TBookmark* b = BookmarkOfRow(row);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, BookmarkList()->Item(0));
    EXPECT_EQ(b->Name, "A page");
    EXPECT_EQ(b->Url(), "http://a.example/");
    EXPECT_EQ(b->UrlHash(), UrlHash("http://a.example/"));
    EXPECT_EQ(b->Folder, "Bar\tTech\tC++");
    EXPECT_EQ(b->DateAdded, "13300000000");
    EXPECT_EQ(b->PlacesId, "42");
    EXPECT_EQ(b->LinkedFromPage, "http://from/");
    EXPECT_EQ(b->StatusCode, "");
    EXPECT_EQ(b->StatusText, "");
    EXPECT_EQ(b->GridRow(), 0);

    EXPECT_EQ(row->GetCellText(c.colName), "A page");
    EXPECT_EQ(row->GetCellText(c.colUrl), "http://a.example/");
    EXPECT_EQ(row->GetCellText(c.colLinkFoundIn), "http://from/");
    // Tabs separate the folder levels in the bookmark. The row shows them as a path with
    // backslashes, and the last level alone in the folder column.
    EXPECT_EQ(row->GetCellText(c.colAbsolutePath), "Bar\\Tech\\C++");
    EXPECT_EQ(row->GetCellText(c.colFolder), "C++");
    EXPECT_EQ(grid.Row(0)->GetCellType(c.colImage), TNextGridCellType::ctImage);
    EXPECT_EQ(row->GetCellImageIndex(c.colImage), 0);

    Add("http://b.example/", "", "Top");
    EXPECT_EQ(grid.Row(1)->GetCellText(c.colFolder), "Top");
    EXPECT_EQ(grid.Row(1)->GetCellText(c.colAbsolutePath), "Top");
}

TEST_F(BookmarkRowsTest, LastStatusComesFromTheLookup) {
    Engine().CurrentSource = "Google Chrome";
    // An entry holds URL, code and text, separated by tabs. It has to be in place before the
    // bookmark is added, since the status is filled in at that moment.
    Engine().LastStatusList.Assign({"http://gone/\t404\tfile not found"});
    Add("http://gone/");
    Add("http://fine/");
    const TGridColumns& c = Engine().Ui.Columns;
    EXPECT_EQ(BookmarkList()->Item(0)->StatusCode, "404");
    EXPECT_EQ(BookmarkList()->Item(0)->StatusText, "file not found");
    EXPECT_EQ(grid.Row(0)->GetCellText(c.colStatus), "404");
    EXPECT_EQ(grid.Row(0)->GetCellText(c.colStatusText), "file not found");
    EXPECT_EQ(grid.Row(1)->GetCellText(c.colStatus), "");
}

// The readers hand over the browser's own texts, so a row shows them as they
// are: a backslash before a quote in a Chromium text is the browser's too.
TEST_F(BookmarkRowsTest, RowsShowTheBookmarksTextsAsTheyAre) {
    const TGridColumns& c = Engine().Ui.Columns;
    for (const char* source : {"Google Chrome", "Firefox"}) {
        Engine().CurrentSource = source;
        // The folder is an ordinary literal because it needs a real tab, so its backslashes and
        // quotes are escaped. The raw literals hold their backslashes as written.
        const IResultGridRow* row = Add(R"(javascript:f(\"x\\"))", R"(Say \"hi\")", "Top\tF\\\"1\\\"");
        EXPECT_EQ(row->GetCellText(c.colName), R"(Say \"hi\")") << source;
        EXPECT_EQ(row->GetCellText(c.colUrl), R"(javascript:f(\"x\\"))") << source;
        EXPECT_EQ(row->GetCellText(c.colFolder), R"(F\"1\")") << source;
        EXPECT_EQ(row->GetCellText(c.colAbsolutePath), R"(Top\F\"1\")") << source;
    }
}

TEST_F(BookmarkRowsTest, WithoutGridOnlyTheBookmarkIsMade) {
    Engine().Ui.Grid = nullptr;
    EXPECT_EQ(Add("http://a/"), nullptr);
    EXPECT_EQ(BookmarkList()->Count(), 1);
    EXPECT_TRUE(IsKnownUrl("http://a"));
    EXPECT_EQ(MarkRowsForCheck(true), 0);
    // These two calls have no result to check; they only have to return without using the null
    // grid.
    RebuildGridRows();
    FindDuplicateBookmarks();
}

TEST_F(BookmarkRowsTest, MarkRowsForCheckSelectedOrAll) {
    for (int i = 0; i < 5; ++i) Add(("http://r/" + std::to_string(i)).c_str());
    grid.Select(1);
    grid.Select(3);
    EXPECT_EQ(MarkRowsForCheck(false), 2);
    std::vector<bool> marks;
    for (int i = 0; i < 5; ++i) marks.push_back(BookmarkOfRow(grid.GetItem(i))->Marked());
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false, true, false}));
    // Rows 1 and 3 are marked, so the bound is the lower of the two.
    EXPECT_EQ(BookmarkList()->LowestMarkedRow(), 1);

    EXPECT_EQ(MarkRowsForCheck(true), 5);
    EXPECT_EQ(BookmarkList()->LowestMarkedRow(), 0);
    grid.Select(1, false);
    grid.Select(3, false);
    // Each call replaces the earlier marks and does not add to them: with nothing selected, the
    // five marks set just before are gone.
    EXPECT_EQ(MarkRowsForCheck(false), 0);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(BookmarkOfRow(grid.GetItem(i))->Marked());
}

TEST_F(BookmarkRowsTest, RebuildShowsTheListOrderWithImageZero) {
    Add("http://c/", "c");
    Add("http://a/", "a");
    Add("http://b/", "b");
    const TGridColumns& c = Engine().Ui.Columns;
    // Gives one row another image, so that the zeros expected later show a real change.
    grid.Row(0)->SetCellImageIndex(c.colImage, 2);
    TBookmark* a = BookmarkList()->Item(1);
    // Only the bookmark is changed here. The row shows the new status after the rebuild.
    a->StatusCode = "404";
    a->StatusText = "file not found";
    // "a" leads because of its code. "c" and "b" have neither code nor text, so the name decides,
    // in descending order.
    BookmarkList()->Sort(CompareBookmarksErrorsFirst);

    // Read before the rebuild, so that inserts made while adding the three bookmarks do not count.
    const int inserts = grid.ViewInserts();
    RebuildGridRows();
    // Zero means that no update block is left open on the grid.
    EXPECT_EQ(grid.UpdateCount(), 0);
    // The rows reach the view in one insert.
    EXPECT_EQ(grid.ViewInserts() - inserts, 1);
    EXPECT_EQ(Column(c.colName), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(Column(c.colStatus), (std::vector<std::string>{"404", "", ""}));
    EXPECT_EQ(Images(), (std::vector<int>{0, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(BookmarkOfRow(grid.GetItem(i)), BookmarkList()->Item(i));
        EXPECT_EQ(BookmarkList()->Item(i)->GridRow(), i);
    }
}

TEST_F(BookmarkRowsTest, RebuildKeepsTheMarkedRowHintTrue) {
    for (int i = 0; i < 4; ++i) Add(("http://r/" + std::to_string(i)).c_str());
    TBookmark* last = BookmarkList()->Item(3);
    last->SetMarked(true);
    EXPECT_EQ(BookmarkList()->LowestMarkedRow(), 3);
    // Reversed, the marked bookmark lands on row 0.
    BookmarkList()->Sort([](const TBookmark& x, const TBookmark& y) { return y.Url().compare(x.Url()); });
    // The rebuild gives out new row numbers, so the bound must be worked out again. The old value
    // 3 would lie above the marked row 0 and no longer be a lower bound.
    RebuildGridRows();
    EXPECT_EQ(last->GridRow(), 0);
    EXPECT_EQ(BookmarkList()->LowestMarkedRow(), 0);

    last->SetMarked(false);
    RebuildGridRows();
    // Unmarking alone leaves the bound where it was; the rebuild finds no marks and puts it back
    // to "none".
    EXPECT_EQ(BookmarkList()->LowestMarkedRow(), INT_MAX);
}

TEST_F(BookmarkRowsTest, DuplicatesViewShowsRunsOnly) {
    const TGridColumns& c = Engine().Ui.Columns;
    Add("http://unique.example/", "u");
    Add("http://www.dup.example/page", "www");
    Add("http://other.example/", "o1");
    Add("HTTP://DUP.example/page/", "case-slash");
    Add("http://dup.example/page#anchor", "anchor");
    Add("https://other.example/x", "o2");
    Add("http://other.example", "o3");

    FindDuplicateBookmarks();
    EXPECT_EQ(grid.UpdateCount(), 0);
    ASSERT_EQ(grid.GetCount(), 5);
    // Image 3 starts a run and image 4 continues it: three bookmarks for the first URL, two for
    // the second.
    EXPECT_EQ(Images(), (std::vector<int>{3, 4, 4, 3, 4}));
    // Rows come in the sorted list's order, each run led by image 3.
    std::vector<std::string> names = Column(c.colName);
    std::vector<std::string> dupRun(names.begin(), names.begin() + 3);
    // Sorting the names first means the test fixes which bookmarks form the run, but not their
    // order inside it.
    std::sort(dupRun.begin(), dupRun.end());
    EXPECT_EQ(dupRun, (std::vector<std::string>{"anchor", "case-slash", "www"}));
    std::vector<std::string> otherRun(names.begin() + 3, names.end());
    std::sort(otherRun.begin(), otherRun.end());
    EXPECT_EQ(otherRun, (std::vector<std::string>{"o1", "o3"}));
    // Bookmarks without a duplicate stay in the list, without a row.
    EXPECT_EQ(BookmarkList()->Count(), 7);
    for (int i = 0; i < BookmarkList()->Count(); ++i) {
        const TBookmark* b = BookmarkList()->Item(i);
        if (b->Name == "u" || b->Name == "o2") {
            // Without a row the number must be -1, as an old one would point to another bookmark's
            // row.
            EXPECT_EQ(b->GridRow(), -1) << b->Name;
        } else {
            EXPECT_EQ(BookmarkOfRow(grid.GetItem(b->GridRow())), b);
        }
    }

    // Closing the view: by folder, then the full rebuild.
    BookmarkList()->Sort(CompareBookmarksByFolder);
    // The duplicates view removed rows but no bookmarks, so the rebuild can bring back all seven.
    RebuildGridRows();
    EXPECT_EQ(grid.GetCount(), 7);
}

TEST_F(BookmarkRowsTest, DuplicatesViewWithoutDuplicatesIsEmpty) {
    Add("http://a/");
    FindDuplicateBookmarks();
    EXPECT_EQ(grid.GetCount(), 0);

    Add("http://b/");
    Add("www.c.example");
    Add("c.example/#top");
    FindDuplicateBookmarks();
    // Without a scheme "www." goes by the second rule.
    ASSERT_EQ(grid.GetCount(), 2);
    EXPECT_EQ(Images(), (std::vector<int>{3, 4}));

    FreeBookmarkList();
    CreateBookmarkList();
    // The grid still has the two rows of the last view, so the call must clear them even though
    // the list is empty.
    FindDuplicateBookmarks();
    EXPECT_EQ(grid.GetCount(), 0);
}

}  // namespace

// The tests run through the grid support's own runner, and its result becomes the exit code.
int main(int argc, char** argv) { return bvtest::RunGridTests(argc, argv); }
