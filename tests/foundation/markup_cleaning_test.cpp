#include "foundation/markup_cleaning.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/string_routines.h"

namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(RemoveConditionalCommentsTest, MarkersAreRewrittenAndNoBlockRemoved) {
    const Case cases[] = {
        {"<!--[if IE]>x<[endif]-->", "<!--[if IE]>x<![endif]-->"},
        {"<!--[if IE]>x<[ENDIF] -->", "<!--[if IE]>x<![endif]-->"},
        {"<!--[if IE]>x<![endif] -->", "<!--[if IE]>x<![endif]-->"},
        {"<!--[ if IE]>x<![endif]-->", "<!--[if IE]>x<![endif]-->"},
        {"<!--[ IF lt IE 9]>", "<!--[if lt IE 9]>"},
        {"<!--[if IE]><p>kept</p><![endif]-->", "<!--[if IE]><p>kept</p><![endif]-->"},
        {"</ div></   p>", "</div></p>"},
        {"a</\tb", "a</\tb"},  // only blanks go
        {"< /p>", "< /p>"},
        {"</ ", "</"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoveConditionalComments(c.in), c.out) << c.in;
}

// The rewrite as a chain of replace-all passes, with the blank after "</"
// removed one pass at a time. The one-pass version must give the same text.
std::string ReferenceRewrite(const std::string& in) {
    std::string t = StrReplaceAll(in, "<[endif]-->", "<![endif]-->", true);
    t = StrReplaceAll(t, "<[endif] -->", "<![endif]-->", true);
    t = StrReplaceAll(t, "<![endif] -->", "<![endif]-->", true);
    t = StrReplaceAll(t, "<!--[ if", "<!--[if", true);
    while (t.find("</ ") != std::string::npos) t = StrReplaceAll(t, "</ ", "</", false);
    return t;
}

TEST(RemoveConditionalCommentsTest, SameTextAsRepeatedReplaceAll) {
    const std::string pieces[] = {"<", "/", " ", "  ", "!", "--", "[", "]", "endif", "ENDIF",
                                  "if", " if", "-->", ">", "x", "<[", "<![", "<!--["};
    std::mt19937 rng(12345);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> len(0, 40);
    for (int round = 0; round < 5000; ++round) {
        std::string in;
        for (int k = len(rng); k > 0; --k) in += pieces[pick(rng)];
        ASSERT_EQ(RemoveConditionalComments(in), ReferenceRewrite(in)) << in;
    }
}

// Rewriting a rewritten text changes nothing, so a page reads the same to the
// tokenizer (which rewrites what it is given) whether it was rewritten before
// or not.
TEST(RemoveConditionalCommentsTest, RewrittenTextStaysAsItIs) {
    const std::string pieces[] = {"<",     "/",  " ",   "  ",  "!", "--", "[",  "]",   "endif",
                                  "ENDIF", "if", " if", "-->", ">", "x",  "<[", "<![", "<!--["};
    std::mt19937 rng(54321);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> len(0, 40);
    for (int round = 0; round < 5000; ++round) {
        std::string in;
        for (int k = len(rng); k > 0; --k) in += pieces[pick(rng)];
        const std::string once = RemoveConditionalComments(in);
        ASSERT_EQ(RemoveConditionalComments(once), once) << in;
    }
}

TEST(RemoveScriptsAndStylesTest, Table) {
    const Case cases[] = {
        // Inline and external scripts go, the text between them stays.
        {"a<script>var x = 1 < 2;</script>b<script src=\"y.js\"></script>c", "abc"},
        {"a<SCRIPT type=x>x</Script >b", "ab"},
        {"a<script>x</ script>b", "ab"},
        // A self-closing script tag goes alone.
        {"a<script src=\"x.js\"/>b<p>c</p>", "ab<p>c</p>"},
        {"a<script src=\"x.js\" />b<br/>c", "ab<br/>c"},
        {"a<script>if (a) { b = '<br/>'; }</script>c", "ac"},
        // Comments.
        {"a<!-- note -->b", "ab"},
        {"a<!---->b<!-->c", "abc"},
        {"a<!--[if IE]>x<![endif]-->b", "a<!--[if IE]>x<![endif]-->b"},
        {"a<![endif]-->b", "a<![endif]-->b"},
        {"a<!-- x <![endif]-->b", "a<!-- x <![endif]-->b"},
        {"a<!-- unterminated", "a<!-- unterminated"},
        {"a<!--", "a<!--"},
        // Style blocks stay, with their comments.
        {"<style><!-- p {} --></style>x<!-- y -->", "<style><!-- p {} --></style>x"},
        {"<STYLE>a</style><!--c-->", "<STYLE>a</style>"},
        // Unclosed blocks stay.
        {"<script>x<!-- c -->y", "<script>xy"},
        {"<script>never closed", "<script>never closed"},
        {"</script>text", "</script>text"},
        // The rest of the text goes when the closing tag has no ">".
        {"a<script>x</script", "a"},
        // Byte 8 marks what goes, so one in the input goes too.
        {"a\bb", "ab"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoveScriptsAndStyles(c.in), c.out) << c.in;
}

TEST(RemoveScriptsAndStylesTest, NoscriptKeptOrRemovedByFlag) {
    const std::string page = "a<noscript><img src=x></noscript>b<NOSCRIPT>c</noscript >d";
    EXPECT_EQ(RemoveScriptsAndStyles(page, true), page);
    EXPECT_EQ(RemoveScriptsAndStyles(page, false), "abd");
    EXPECT_EQ(RemoveScriptsAndStyles(page), "abd");
    const std::string both = "a<noscript>n</noscript><script>s</script>b";
    EXPECT_EQ(RemoveScriptsAndStyles(both, true), "a<noscript>n</noscript>b");
}

TEST(RemoveScriptsAndStylesTest, ConditionalMarkersAreRewrittenFirst) {
    EXPECT_EQ(RemoveScriptsAndStyles("<!--[ if IE]>x<[endif]-->a<!--c--></ p>"),
              "<!--[if IE]>x<![endif]-->a</p>");
}

// Inputs that a scan with a search per position would take hours on; each
// must finish well inside the test time-out, also with sanitizers.
TEST(MarkupCleaningHostileInputTest, StaysLinear) {
    {
        const std::string in = "</" + std::string(1 << 20, ' ') + "p>";
        EXPECT_EQ(RemoveConditionalComments(in), "</p>");
        EXPECT_EQ(RemoveScriptsAndStyles(in), "</p>");
    }
    {
        std::string in;
        for (int i = 0; i < 100000; ++i) in += "<!--x";
        EXPECT_EQ(RemoveScriptsAndStyles(in), in);
        EXPECT_EQ(RemoveScriptsAndStyles(in + "-->"), "");
    }
    {
        // Many "<" inside a script whose end is far away.
        const std::string in = "<script>" + std::string(1 << 20, '<') + "</script>x";
        EXPECT_EQ(RemoveScriptsAndStyles(in), "x");
    }
    {
        // Script blocks that open and close without any ">".
        std::string in;
        for (int i = 0; i < 100000; ++i) in += "<script</script";
        EXPECT_EQ(RemoveScriptsAndStyles("x" + in), "x");
    }
    {
        std::string in = "<script>";
        for (int i = 0; i < 200000; ++i) in += "/>";
        EXPECT_EQ(RemoveScriptsAndStyles(in), in);
    }
    {
        std::string in;
        for (int i = 0; i < 100000; ++i) in += "<\t\t/\t";
        EXPECT_EQ(RemoveScriptsAndStyles(in).size(), in.size());
    }
}

}  // namespace
