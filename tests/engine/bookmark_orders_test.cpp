#include "engine/sources/bookmark_orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"

namespace {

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
    EXPECT_EQ(ErrorsFirstKey(b).substr(0, 11), "93456789012");
}

TEST_F(BookmarkOrdersTest, ErrorsFirstInsideAClassIsDescendingWithoutCase) {
    Add({"404", "x", "alpha"});
    Add({"404", "x", "Beta"});
    Add({"404", "x", "gamma"});
    BookmarkList()->Sort(CompareBookmarksErrorsFirst);
    EXPECT_EQ(Names(), (std::vector<std::string>{"gamma", "Beta", "alpha"}));
}

TEST_F(BookmarkOrdersTest, FolderAndUrlOrders) {
    Add({"", "", "b"}, "http://x/", "bar\tZ");
    Add({"", "", "a"}, "http://x/", "Bar\ta");
    Add({"", "", "c"}, "http://x/", "");
    BookmarkList()->Sort(CompareBookmarksByFolder);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "b"}));

    ResetEngineState();
    CreateBookmarkList();
    Add({"", "", "www-c"}, "http://www.c.example/");
    Add({"", "", "a"}, "http://A.example/");
    Add({"", "", "b"}, "http://b.example/");
    BookmarkList()->Sort(CompareBookmarksByUrl);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "www-c"}));
}

TEST_F(BookmarkOrdersTest, CompareTextAscii) {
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
