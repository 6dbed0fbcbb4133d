/*
 * Tests the three bookmark orders (errors first, folder, URL) and the text and URL helpers beneath
 * them. Small tables pin down the rules, then random tables compare the list's sort with slow
 * reference functions that build each key from scratch. One random test accepts equal keys in any
 * place, the other demands the exact places that std::sort gives to a plain list of keys. Both
 * shuffle the list before each sort, so that no order starts from the result of the one before.
 */
#include "engine/sources/bookmark_orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"

namespace {

// The three orders as plain comparisons that rebuild both keys on every call:
// slow, but the plainest form of the rules, and the reference the list's
// sort must agree with. (Calls are qualified where the engine's functions of
// the same names would be found too.)
namespace reference {

unsigned char FoldAscii(char c) {
    // Plain char may be signed. Without the cast a byte such as 0xC3 would be negative and sort
    // before the letters instead of after them.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

// The first differing byte decides after folding; if there is none, the shorter text comes first.
// "ab" against "abc" runs through two equal bytes and returns -1 by length.
int CompareTextAscii(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldAscii(a[i]);
        const unsigned char y = FoldAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    // The length test comes first, since the unsigned subtraction would wrap around for a text
    // shorter than the suffix.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool HasWarningStatus(const TBookmark& bookmark) {
    const std::string& text = bookmark.StatusText;
    // The comparison is case-sensitive: "redirected, OK" is no warning, but "redirected, ok" is
    // one.
    return !text.empty() && text != "OK" && text != "excluded" && !EndsWith(text, ", OK");
}

// The key is a class digit, ten characters of code, the status text, the name and the URL, the
// last three separated by tabs. The highest key is meant to come first, so class 9 leads the list.
std::string ErrorsFirstKey(const TBookmark& bookmark) {
    std::string key;
    // A code outranks the status text: a bookmark with a code is in class 9 even if its text is
    // "OK".
    if (!bookmark.StatusCode.empty())
        key = "9";
    else if (reference::HasWarningStatus(bookmark))
        key = "8";
    else if (bookmark.StatusText == "OK")
        key = "0";
    else
        key = "1";
    // Padding gives codes a fixed width, so that text order follows number order: "404" becomes
    // "0000000404". It also guarantees at least ten characters, so the substr start cannot wrap.
    // The codes "" and "0" pad to the same zeros, and only the class digit tells them apart.
    const std::string padded = "0000000000" + bookmark.StatusCode;
    key += padded.substr(padded.size() - 10);
    // The tilde is above the ASCII letters. In this descending order, a bookmark with a code and
    // the text "OK" therefore goes before those with the same code whose text starts with a
    // letter.
    key += bookmark.StatusText == "OK" ? std::string("~~~~~~~~~~") : bookmark.StatusText;
    key += '\t';
    key += bookmark.Name;
    key += '\t';
    key += bookmark.Url();
    return key;
}

std::string StripWww(std::string_view url) {
    if (url.find("//") != std::string_view::npos) return StrReplaceAll(url, "//www.", "//", true);
    return StrReplaceAll(url, "www.", "", true);
}

int CompareBookmarksErrorsFirst(const TBookmark& a, const TBookmark& b) {
    // The operands are swapped to make the order descending.
    return CompareTextAscii(reference::ErrorsFirstKey(b), reference::ErrorsFirstKey(a));
}

int CompareBookmarksByFolder(const TBookmark& a, const TBookmark& b) { return CompareTextAscii(a.Folder, b.Folder); }

int CompareBookmarksByUrl(const TBookmark& a, const TBookmark& b) {
    return CompareTextAscii(StripWww(a.Url()), StripWww(b.Url()));
}

}  // namespace reference

// Comparisons promise only a sign, not a size, so results are reduced to -1, 0 or 1 before they
// are compared.
int Sign(int v) { return (v > 0) - (v < 0); }

struct Row {
    const char* code;
    const char* text;
    const char* name;
};

class BookmarkOrdersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        CreateBookmarkList();
    }
    void TearDown() override { ResetEngineState(); }

    static TBookmark* Add(const Row& r, const char* url = "http://x/", const char* folder = "") {
        TBookmark* b = NewBookmark();
        b->StatusCode = r.code;
        b->StatusText = r.text;
        b->Name = r.name;
        b->Folder = folder;
        b->SetUrl(url);
        return b;
    }
    // Puts the list into a random order (through a sort by a shuffled rank)
    // and returns that order.
    static std::vector<TBookmark*> ShuffleList(std::mt19937& rng) {
        TBookmarkList* list = BookmarkList();
        std::vector<TBookmark*> order;
        for (int i = 0; i < list->Count(); ++i) order.push_back(list->Item(i));
        std::shuffle(order.begin(), order.end(), rng);
        std::map<const TBookmark*, int> rank;
        for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = static_cast<int>(i);
        // The ranks are all different, so there are no ties and even an unstable sort must produce
        // exactly this order. Small non-negative ranks also keep the subtraction from overflowing.
        list->Sort([&rank](const TBookmark& x, const TBookmark& y) { return rank[&x] - rank[&y]; });
        return order;
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < BookmarkList()->Count(); ++i) names.push_back(BookmarkList()->Item(i)->Name);
        return names;
    }
};

TEST_F(BookmarkOrdersTest, WarningRule) {
    struct Case {
        const char* text;
        bool warning;
    };
    for (const Case& c : {Case{"", false}, Case{"OK", false}, Case{"excluded", false},
                          Case{"redirected, OK", false}, Case{"ok", true}, Case{"Excluded", true},
                          Case{"error", true}, Case{"timeout", true}, Case{"not checked", true},
                          Case{"redirected, HTML-Redirection", true}, Case{"OK, more", true},
                          Case{"redirected, ok", true}}) {
        // This bookmark stands outside the list, which is enough because the rule depends on the
        // status text alone.
        TBookmark b;
        b.StatusText = c.text;
        EXPECT_EQ(HasWarningStatus(b), c.warning) << '"' << c.text << '"';
    }
}

TEST_F(BookmarkOrdersTest, ErrorsFirst) {
    Add({"", "OK", "ok"});
    Add({"404", "file not found", "e404"});
    Add({"", "excluded", "excluded"});
    Add({"", "timeout", "warn"});
    Add({"500", "error", "e500"});
    Add({"", "", "unchecked"});
    Add({"", "redirected, OK", "redirectedOk"});
    Add({"0", "error open URL", "e0"});
    // The class digits are 9 for the three codes, 8 for "timeout", 1 for the excluded, unchecked
    // and redirected ones, and 0 for "OK". The code "0" counts as an error because it is not
    // empty.
    BookmarkList()->Sort(CompareBookmarksErrorsFirst);
    const auto names = Names();
    // Errors by code from high to low, the warning, then the "1" class
    // (ordered by its text, descending), "OK" last.
    EXPECT_EQ(names, (std::vector<std::string>{"e500", "e404", "e0", "warn", "redirectedOk", "excluded",
                                               "unchecked", "ok"}));
}

TEST_F(BookmarkOrdersTest, ErrorsFirstKeyParts) {
    TBookmark b;
    b.StatusCode = "404";
    b.StatusText = "file not found";
    b.Name = "N";
    b.SetUrl("http://u/");
    EXPECT_EQ(ErrorsFirstKey(b), "90000000404file not found\tN\thttp://u/");
    b.StatusCode = "";
    b.StatusText = "OK";
    EXPECT_EQ(ErrorsFirstKey(b), "00000000000~~~~~~~~~~\tN\thttp://u/");
    // A code longer than ten characters keeps its last ten.
    b.StatusCode = "123456789012";
    // The first eleven characters are the class digit and the code field: 9, then "3456789012",
    // the end of the twelve-character code.
    EXPECT_EQ(ErrorsFirstKey(b).substr(0, 11), "93456789012");
}

TEST_F(BookmarkOrdersTest, ErrorsFirstInsideAClassIsDescendingWithoutCase) {
    Add({"404", "x", "alpha"});
    Add({"404", "x", "Beta"});
    Add({"404", "x", "gamma"});
    // Code and text are equal, so the name decides. Compared byte by byte, "Beta" would come last,
    // as capitals lie below the small letters.
    BookmarkList()->Sort(CompareBookmarksErrorsFirst);
    EXPECT_EQ(Names(), (std::vector<std::string>{"gamma", "Beta", "alpha"}));
}

TEST_F(BookmarkOrdersTest, FolderAndUrlOrders) {
    Add({"", "", "b"}, "http://x/", "bar\tZ");
    Add({"", "", "a"}, "http://x/", "Bar\ta");
    Add({"", "", "c"}, "http://x/", "");
    // An empty folder sorts first; the other two are equal up to the tab, after which "a" goes
    // before the folded "z".
    BookmarkList()->Sort(CompareBookmarksByFolder);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "b"}));

    // A new list is needed for the second half, or the three folder bookmarks would turn up among
    // the names.
    ResetEngineState();
    CreateBookmarkList();
    Add({"", "", "www-c"}, "http://www.c.example/");
    Add({"", "", "a"}, "http://A.example/");
    Add({"", "", "b"}, "http://b.example/");
    BookmarkList()->Sort(CompareBookmarksByUrl);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "www-c"}));
}

// 2000 bookmarks from small pools of values, so that every order meets many
// equal keys, keys that differ only in letter case, "www." in any case and
// bytes above 127; in shuffled order.
TEST_F(BookmarkOrdersTest, SortsAgreeWithThePlainComparisonsOnAShuffledTable) {
    // A repeated value is drawn more often, so three of the seven entries leave the code empty.
    // The eleven-character code is there to be cut to its last ten.
    const char* const codes[] = {"", "", "", "404", "500", "0", "12345678901"};
    const char* const texts[] = {"",        "OK", "OK",      "excluded", "redirected, OK",
                                 "timeout", "ok", "Timeout", "error",    "redirected, HTML-Redirection"};
    // One name contains a tab, the character that also separates the parts of the errors-first
    // key.
    const char* const names[] = {"a", "A", "b", "B\xC3\xA9", "_x", "z", "", "a\tb", "~"};
    const char* const urls[] = {"http://www.a.example/",
                                "http://WWW.a.example/",
                                "http://a.example/",
                                "www.b.example",
                                "B.example",
                                "http://a.example/x#y",
                                "ftp://www.c/www.d",
                                "",
                                "http://\xC3\xA4.example/",
                                "HTTP://Z.example/",
                                "wWw.www.e.example",
                                "http://a.example//www.x"};
    const char* const folders[] = {"", "Bar", "bar", "Bar\tA", "bar\ta", "\xC3\x84", "_", "Bar\tB", "zz"};
    // A fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 rng(51004);
    auto pick = [&rng](const auto& pool) {
        // Both bounds of the distribution are inclusive, hence the size minus one.
        return pool[std::uniform_int_distribution<std::size_t>(0, std::size(pool) - 1)(rng)];
    };
    for (int i = 0; i < 2000; ++i) {
        TBookmark* b = Add({pick(codes), pick(texts), pick(names)}, pick(urls), pick(folders));
        // Half the rows get a distinct name, so that ties and unique keys mix.
        if (i % 2 == 0) b->Name += std::to_string(i % 300);
    }

    struct Order {
        const char* name;
        const TBookmarkOrder& order;
        int (*compare)(const TBookmark&, const TBookmark&);
    };
    const Order orders[] = {
        {"errors first", CompareBookmarksErrorsFirst, reference::CompareBookmarksErrorsFirst},
        {"folder", CompareBookmarksByFolder, reference::CompareBookmarksByFolder},
        {"url", CompareBookmarksByUrl, reference::CompareBookmarksByUrl},
    };
    TBookmarkList* list = BookmarkList();
    for (const Order& o : orders) {
        const std::vector<TBookmark*> before = ShuffleList(rng);
        // Confirms that the shuffle reached the list, since the expected order below starts from
        // the same sequence.
        ASSERT_EQ(list->Item(0), before[0]);

        std::vector<TBookmark*> expected = before;
        std::sort(expected.begin(), expected.end(),
                  [&o](const TBookmark* x, const TBookmark* y) { return o.compare(*x, *y) < 0; });
        list->Sort(o.order);
        ASSERT_EQ(list->Count(), 2000);
        // Collects the pointers to catch a bookmark placed twice while another is lost. Comparing
        // keys alone would miss that when the two have equal keys.
        std::set<TBookmark*> seen;
        int ties = 0;
        for (int i = 0; i < list->Count(); ++i) {
            TBookmark* got = list->Item(i);
            seen.insert(got);
            // Equal keys may come in any order; each place holds an equal one.
            EXPECT_EQ(o.compare(*got, *expected[i]), 0) << o.name << " at " << i;
            if (i > 0 && o.compare(*list->Item(i - 1), *got) == 0) ++ties;
        }
        EXPECT_EQ(seen.size(), 2000u) << o.name;
        // Makes sure that the random data really held many equal neighbours, without which the
        // check would say little about ties.
        EXPECT_GT(ties, 100) << o.name;
    }

    // The orders called with two bookmarks give the sign of the plain comparisons.
    for (int i = 0; i < 3000; ++i) {
        // Both draws may pick the same bookmark, for which the order has to return 0.
        const TBookmark& x = *list->Item(static_cast<int>(rng() % 2000));
        const TBookmark& y = *list->Item(static_cast<int>(rng() % 2000));
        for (const Order& o : orders) EXPECT_EQ(Sign(o.order(x, y)), Sign(o.compare(x, y))) << o.name;
    }
}

// The list's sort is not stable, yet where it puts bookmarks with equal keys
// must not change: the rows a user sees after "Sort errors to top" or the
// duplicates view keep their places. The reference sorts records of each
// bookmark's key (a text of its own) and place with std::sort.
TEST_F(BookmarkOrdersTest, EqualKeysKeepThePlacesOfAPlainKeySort) {
    const char* const codes[] = {"", "", "404", "0"};
    const char* const texts[] = {"", "OK", "ok", "timeout", "redirected, OK"};
    const char* const names[] = {"a", "A", "b", "", "B\xC3\xA9"};
    const char* const urls[] = {"http://www.a.example/",  "HTTP://a.example/", "www.b.example",           "B.example",
                                "http://a.example/www.x", "wWw.www.e",         "http://\xC3\xA4.example/"};
    const char* const folders[] = {"", "Bar", "bar", "Bar\tA", "\xC3\x84"};
    std::mt19937 rng(51007);
    auto pick = [&rng](const auto& pool) {
        return pool[std::uniform_int_distribution<std::size_t>(0, std::size(pool) - 1)(rng)];
    };
    // Four codes, five texts, five names and seven URLs allow at most 700 different errors-first
    // keys, so among 3000 bookmarks repeats are certain.
    for (int i = 0; i < 3000; ++i) Add({pick(codes), pick(texts), pick(names)}, pick(urls), pick(folders));

    struct Order {
        const char* name;
        const TBookmarkOrder& order;
        // The keys come back in lower case, so that comparing their bytes gives the same result as
        // a comparison that ignores ASCII case.
        std::string (*key)(const TBookmark&);
    };
    const Order orders[] = {
        {"errors first", CompareBookmarksErrorsFirst,
         [](const TBookmark& b) { return AsciiLowerCase(reference::ErrorsFirstKey(b)); }},
        {"folder", CompareBookmarksByFolder, [](const TBookmark& b) { return AsciiLowerCase(b.Folder); }},
        {"url", CompareBookmarksByUrl, [](const TBookmark& b) { return AsciiLowerCase(reference::StripWww(b.Url())); }},
    };
    TBookmarkList* list = BookmarkList();
    for (const Order& o : orders) {
        // A second round with a new shuffle checks the places of equal keys from another starting
        // sequence.
        for (int round = 0; round < 2; ++round) {
            const std::vector<TBookmark*> before = ShuffleList(rng);

            struct TKeyed {
                std::string key;
                TBookmark* bookmark;
            };
            std::vector<TKeyed> keyed;
            // The records must start in the list's own order. std::sort is not stable, so equal
            // keys end in the same places only if the same algorithm gets the same sequence and
            // the same answers.
            for (TBookmark* b : before) keyed.push_back({o.key(*b), b});
            const bool descending = o.order.Descending;
            // Descending order swaps the operands and does not reverse an ascending result, which
            // would also reverse the bookmarks with equal keys.
            std::sort(keyed.begin(), keyed.end(), [descending](const TKeyed& a, const TKeyed& b) {
                return descending ? std::string_view(b.key) < std::string_view(a.key)
                                  : std::string_view(a.key) < std::string_view(b.key);
            });
            list->Sort(o.order);
            // Compares pointers, not keys, so swapping two bookmarks with equal keys is already a
            // failure. The first one ends the test.
            for (std::size_t i = 0; i < keyed.size(); ++i)
                ASSERT_EQ(list->Item(static_cast<int>(i)), keyed[i].bookmark) << o.name << " at " << i;
        }
    }
}

TEST_F(BookmarkOrdersTest, CompareTextAscii) {
    // Unqualified names here call the engine's functions; those of the reference sit in their own
    // namespace.
    EXPECT_EQ(CompareTextAscii("abc", "ABC"), 0);
    EXPECT_LT(CompareTextAscii("ab", "abc"), 0);
    EXPECT_GT(CompareTextAscii("b", "A"), 0);
    // "_" (0x5F) lies between the upper- and lower-case letters: folded, it sorts before them.
    EXPECT_LT(CompareTextAscii("_", "a"), 0);
    EXPECT_LT(CompareTextAscii("_", "A"), 0);
    // Non-ASCII bytes by value.
    EXPECT_GT(CompareTextAscii("\xC3\x84", "z"), 0);
}

TEST_F(BookmarkOrdersTest, SameNormalisedUrl) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    for (const Case& c : {Case{"http://www.example.com/a", "http://example.com/a", true},
                          Case{"http://Example.COM/A", "http://example.com/a/", true},
                          Case{"http://example.com/a#top", "http://example.com/a", true},
                          Case{"HTTP://WWW.example.com/a/#x", "http://example.com/a", true},
                          Case{"www.example.com/a", "example.com/a", true},
                          Case{"http://example.com/a?x=1#top", "http://example.com/a?x=1", false},
                          Case{"https://example.com/a", "http://example.com/a", false},
                          Case{"http://example.com/a", "http://example.com/b", false}})
        EXPECT_EQ(SameNormalisedUrl(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST_F(BookmarkOrdersTest, StripWww) {
    EXPECT_EQ(StripWww("http://WWW.a.example/www.x"), "http://a.example/www.x");
    EXPECT_EQ(StripWww("www.a.example/www.x"), "a.example/x");
}

}  // namespace
