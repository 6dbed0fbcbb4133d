/*
 * Tests the engine's global bookmark list: URL hashing and lookup, sorting by a plain comparison
 * or by a prebuilt key, and the lower bound kept for marked rows. Each test starts from an engine
 * reset and a fresh list, and reaches bookmarks through the pointers that the list hands out. The
 * sort tests share two file-level counters, which have to be set again before each counted sort.
 */
#include "engine/sources/bookmark_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "foundation/crc32.h"

namespace {

class BookmarkListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset drops any earlier list, so it has to come before the new one is made.
        ResetEngineState();
        CreateBookmarkList();
    }
    void TearDown() override { ResetEngineState(); }

    static TBookmark* Add(const char* url) {
        TBookmark* b = NewBookmark();
        b->SetUrl(url);
        return b;
    }
};

TEST_F(BookmarkListTest, UrlHashIgnoresCaseAndTrailingSlashButNotWww) {
    const std::int32_t h = UrlHash("http://example.com/Path");
    EXPECT_EQ(UrlHash("HTTP://EXAMPLE.COM/path/"), h);
    EXPECT_EQ(UrlHash("http://example.com/path"), h);
    EXPECT_NE(UrlHash("http://www.example.com/path"), h);
    // Two trailing slashes are not one.
    EXPECT_NE(UrlHash("http://example.com/path//"), h);
    // Non-ASCII letters fold too.
    EXPECT_EQ(UrlHash("http://ä.de/Ö"), UrlHash("http://Ä.de/ö/"));
    // An empty URL hashes like a lone slash, in line with the rule that one missing trailing slash
    // makes no difference.
    EXPECT_EQ(UrlHash(""), static_cast<std::int32_t>(Crc32OfText("/")));
}

TEST_F(BookmarkListTest, NewBookmarkStartsEmpty) {
    TBookmark* b = NewBookmark();
    EXPECT_EQ(b->UrlHash(), 0);
    EXPECT_EQ(b->Url(), "");
    EXPECT_FALSE(b->Marked());
    EXPECT_FALSE(b->ViaBrowser);
    EXPECT_EQ(b->Depth, 0);
    EXPECT_EQ(b->GridRow(), -1);
    EXPECT_EQ(BookmarkList()->Count(), 1);
    // Setting the empty URL (equal to the current one) keeps the hash 0.
    b->SetUrl("");
    // SetUrl does nothing for an unchanged text, so the result is the initial 0 and not the value
    // of UrlHash("").
    EXPECT_EQ(b->UrlHash(), 0);
}

TEST_F(BookmarkListTest, IsKnownUrlFollowsEveryUrlChange) {
    TBookmark* a = Add("http://a.example/");
    Add("http://b.example/x");
    // The second bookmark with this URL shows that the lookup must count equal URLs. A plain set
    // would forget both once one of them changes.
    TBookmark* twin = Add("http://b.example/x");
    EXPECT_EQ(a->UrlHash(), UrlHash("http://a.example/"));
    EXPECT_TRUE(IsKnownUrl("HTTP://A.EXAMPLE"));
    EXPECT_TRUE(IsKnownUrl("http://b.example/X/"));
    EXPECT_FALSE(IsKnownUrl("http://www.a.example/"));

    a->SetUrl("http://c.example/");
    EXPECT_FALSE(IsKnownUrl("http://a.example/"));
    EXPECT_TRUE(IsKnownUrl("http://c.example"));

    // One of two equal URLs moves away: the other still counts.
    twin->SetUrl("http://d.example/");
    EXPECT_TRUE(IsKnownUrl("http://b.example/x"));

    // With no list at all, both lookups must answer false instead of reaching through the null
    // pointer.
    FreeBookmarkList();
    EXPECT_EQ(BookmarkList(), nullptr);
    EXPECT_FALSE(IsKnownUrl("http://c.example"));
    EXPECT_FALSE(ContainsBookmarkUrl("http://c.example/"));
    CreateBookmarkList();
    EXPECT_FALSE(IsKnownUrl("http://c.example"));
}

TEST_F(BookmarkListTest, KnownUrlIsTheSameAfterSorting) {
    for (int i = 0; i < 50; ++i) Add(("http://s.example/" + std::to_string(i)).c_str());
    // Swapped operands give a descending text order, in which "9" comes before "49".
    BookmarkList()->Sort([](const TBookmark& x, const TBookmark& y) { return y.Url().compare(x.Url()); });
    EXPECT_EQ(BookmarkList()->Item(0)->Url(), "http://s.example/9");
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(IsKnownUrl("http://s.example/" + std::to_string(i)));
    EXPECT_FALSE(IsKnownUrl("http://s.example/50"));
}

// Keys of a test order: the name, counted, and the call that fails, if any.
int keysBuilt = 0;
// Zero-based number of the call that throws; -1 matches no call, because keysBuilt counts up from
// 0.
int failingKey = -1;
std::string CountedNameKey(const TBookmark& bookmark) {
    if (keysBuilt++ == failingKey) throw std::runtime_error("no key");
    return bookmark.Name;
}

// Each bookmark's key is built once per sort, not twice per comparison.
TEST_F(BookmarkListTest, SortByOrderBuildsEachKeyOnce) {
    // 7919 shares no factor with 1000, so the remainders run through 0 to 999 once each. Adding
    // 1000 makes every name four digits long, so text order equals number order.
    for (int i = 0; i < 1000; ++i) NewBookmark()->Name = std::to_string((i * 7919) % 1000 + 1000);
    keysBuilt = 0;
    failingKey = -1;
    BookmarkList()->Sort(TBookmarkOrder{&CountedNameKey, true});
    EXPECT_EQ(keysBuilt, 1000);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(BookmarkList()->Item(i)->Name, std::to_string(1999 - i));
    // A negative result means "comes first" in a descending order too: "1999" goes before "1998".
    EXPECT_LT(TBookmarkOrder({&CountedNameKey, true})(*BookmarkList()->Item(0), *BookmarkList()->Item(1)), 0);
}

TEST_F(BookmarkListTest, SortByOrderLeavesTheListWholeWhenAKeyFails) {
    std::vector<TBookmark*> before;
    for (int i = 0; i < 100; ++i) {
        before.push_back(NewBookmark());
        before.back()->Name = std::to_string(100 - i);
    }
    keysBuilt = 0;
    failingKey = 50;
    // Keys 0 to 49 succeed and the 51st call throws. The list can only stay whole if no bookmark
    // is moved before all the keys exist.
    EXPECT_THROW(BookmarkList()->Sort(TBookmarkOrder{&CountedNameKey, false}), std::runtime_error);
    ASSERT_EQ(BookmarkList()->Count(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(BookmarkList()->Item(i), before[static_cast<std::size_t>(i)]);
}

TEST_F(BookmarkListTest, ContainsBookmarkUrlComparesWholeUrlsWithoutCase) {
    Add("http://Example.com/Ä");
    EXPECT_TRUE(ContainsBookmarkUrl("HTTP://example.COM/ä"));
    // Unlike the hash, a trailing slash matters here.
    EXPECT_FALSE(ContainsBookmarkUrl("http://example.com/ä/"));
    EXPECT_FALSE(ContainsBookmarkUrl("http://example.com/"));
}

TEST_F(BookmarkListTest, LowestMarkedRowIsALowerBound) {
    TBookmarkList* list = BookmarkList();
    EXPECT_EQ(list->LowestMarkedRow(), INT_MAX);
    TBookmark* b5 = Add("http://5/");
    TBookmark* b2 = Add("http://2/");
    // Rows are set before marks, because marking a bookmark whose row is still -1 would pull the
    // bound down to 0.
    b5->SetGridRow(5);
    b2->SetGridRow(2);

    b5->SetMarked(true);
    EXPECT_EQ(list->LowestMarkedRow(), 5);
    b2->SetMarked(true);
    EXPECT_EQ(list->LowestMarkedRow(), 2);
    // Unmarking never raises it, marking a lower row lowers it.
    b2->SetMarked(false);
    EXPECT_EQ(list->LowestMarkedRow(), 2);
    b5->SetMarked(true);
    EXPECT_EQ(list->LowestMarkedRow(), 2);

    list->RaiseLowestMarkedRow(5);
    EXPECT_EQ(list->LowestMarkedRow(), 5);
    // Raising to a row below the current bound has no effect: 3 against 5 leaves 5.
    list->RaiseLowestMarkedRow(3);
    EXPECT_EQ(list->LowestMarkedRow(), 5);

    // A bookmark without a known row may be anywhere.
    Add("http://norow/")->SetMarked(true);
    EXPECT_EQ(list->LowestMarkedRow(), 0);
    // The reset does not look at the marks. Two bookmarks are still marked here, so the bound
    // holds again only after the marks are cleared or the bound is worked out anew.
    list->ResetLowestMarkedRow();
    EXPECT_EQ(list->LowestMarkedRow(), INT_MAX);
}

TEST_F(BookmarkListTest, NewBookmarkWithoutListMakesOne) {
    FreeBookmarkList();
    TBookmark* b = NewBookmark();
    ASSERT_NE(BookmarkList(), nullptr);
    b->SetUrl("http://x/");
    EXPECT_TRUE(IsKnownUrl("http://x"));
}

}  // namespace
