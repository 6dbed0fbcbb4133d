/*
 * Checks the reading, removing and setting of attributes in HTML tags, first on a single tag and
 * then on a whole page, along with the base address of a page and the search for CSS imports. Two
 * small wrappers collect the many output parameters of the finders into one struct, which the
 * tables compare field by field. Positions are 1-based. The attribute finders report 0 for
 * "nothing found", whereas the CSS search reports -1.
 */
#include "foundation/tag_attributes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The table rows fill this by position. attrEnd is the closing quote of a quoted value, or the
// last character of an unquoted or unclosed one. An empty quoted value has 0 for both value
// positions but still a real nameStart, which tells it from a missing attribute.
struct Found {
    std::string value;
    int nameStart, attrEnd, valueStart, valueEnd;
};

Found Find(std::string_view tag, std::string_view name) {
    // Starting from zeros gives the output variables a defined value before the call.
    Found f{};
    f.value = FindTagAttributeValue(tag, name, f.nameStart, f.attrEnd, f.valueStart, f.valueEnd);
    return f;
}

TEST(FindTagAttributeValueTest, ValuesAndPositions) {
    struct Case {
        const char* tag;
        const char* name;
        Found want;
    };
    // A name counts only as a whole word outside quotes and with an "=" behind it, so "hreflang",
    // "data-x" and the text inside a title do not match. A bare "href" is passed over for a later
    // one with a value, and of two with values the first wins. Tabs and breaks are dropped from
    // the value while the positions still span them: "abcd" covers 10 to 16.
    const Case cases[] = {
        // 1-based: "<a href="x">" name at 4, value at 10, closing quote 11.
        {"<a href=\"x\">", "href", {"x", 4, 11, 10, 10}},
        {"<img SRC='pic.gif' alt=x>", "src", {"pic.gif", 6, 18, 11, 17}},
        {"<img src='pic.gif'>", "SRC", {"pic.gif", 6, 18, 11, 17}},
        {"<a href=foo.htm>", "href", {"foo.htm", 4, 15, 9, 15}},
        {"<a href = \"x.htm\" >", "HREF", {"x.htm", 4, 17, 12, 16}},
        {"<a href title=\"t\" href=\"real\">", "href", {"real", 19, 29, 25, 28}},
        {"<a title=\"href=no\" href=yes>", "href", {"yes", 20, 27, 25, 27}},
        {"<a href=\"\">", "href", {"", 4, 10, 0, 0}},
        {"<a href=\"abc", "href", {"abc", 4, 12, 10, 12}},
        {"<a href=\"a\tb\nc\rd\">", "href", {"abcd", 4, 17, 10, 16}},
        {"<a href=\"one\" href=\"two\">", "href", {"one", 4, 13, 10, 12}},
        {"text before <p class=x>", "class", {"x", 16, 22, 22, 22}},
        {"<a hreflang=en>", "href", {"", 0, 0, 0, 0}},
        {"<a data-x=1>", "x", {"", 0, 0, 0, 0}},
        {"<a data-x=1 [b]=2>", "[b]", {"2", 13, 17, 17, 17}},
        {"no tag href=x", "href", {"", 0, 0, 0, 0}},
        {"<a href>", "href", {"", 0, 0, 0, 0}},
        {"", "href", {"", 0, 0, 0, 0}},
        {"<a href=x>", "", {"", 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Found f = Find(c.tag, c.name);
        EXPECT_EQ(f.value, c.want.value) << c.tag;
        EXPECT_EQ(f.nameStart, c.want.nameStart) << c.tag;
        EXPECT_EQ(f.attrEnd, c.want.attrEnd) << c.tag;
        EXPECT_EQ(f.valueStart, c.want.valueStart) << c.tag;
        EXPECT_EQ(f.valueEnd, c.want.valueEnd) << c.tag;
        // The short form must return the same value as the finder that also gives positions.
        EXPECT_EQ(GetTagAttribute(c.tag, c.name), c.want.value) << c.tag;
    }
}

TEST(RemoveTagAttributeTest, Table) {
    struct Case {
        const char* tag;
        const char* name;
        const char* want;
    };
    // Only the attribute itself is cut out, so the blanks on both sides remain and two stand
    // together. A name without a value is not found and therefore stays, and an unclosed value is
    // removed up to the end of the text.
    const Case cases[] = {
        {"<img src=\"a\" alt=\"b\">", "src", "<img  alt=\"b\">"},
        {"<img src=\"a\" alt=\"b\">", "ALT", "<img src=\"a\" >"},
        {"<img src=a alt=b>", "src", "<img  alt=b>"},
        {"<img src=\"a\">", "title", "<img src=\"a\">"},
        {"<input disabled>", "disabled", "<input disabled>"},
        {"<a href=\"x", "href", "<a "},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoveTagAttribute(c.tag, c.name), c.want) << c.tag;
}

TEST(SetTagAttributeTest, Table) {
    struct Case {
        const char* tag;
        const char* name;
        const char* value;
        const char* want;
    };
    // An existing attribute is removed first and the new one added at the end, in front of ">" or
    // "/>", so "href" moves behind "title". The added blank comes on top of one already there.
    // Text behind the tag is not part of the result, and a tag without ">" comes back unchanged.
    const Case cases[] = {
        {"<img src=\"a\"/>", "alt", "x", "<img src=\"a\" alt=\"x\"/>"},
        {"<img src=\"a\" />", "alt", "x", "<img src=\"a\"  alt=\"x\"/>"},
        {"<a href=\"x\" title=\"t\">", "href", "y", "<a  title=\"t\" href=\"y\">"},
        {"<p>", "class", "c", "<p class=\"c\">"},
        {"<p>text</p>", "id", "i", "<p id=\"i\">"},
        {"<p", "id", "i", "<p"},
        {"<p>", "title", "a\"b", "<p title=\"a\"b\">"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetTagAttribute(c.tag, c.name, c.value), c.want) << c.tag;
}

// Two kinds of positions are mixed here: tagStart and tagEnd count from the start of the page, the
// other four from the start of the tag. The place of a name in the page is tagStart + nameStart -
// 1.
struct PageFound {
    std::string value;
    int tagStart, tagEnd, nameStart, attrEnd, valueStart, valueEnd;
};

PageFound FindInPage(std::string_view page, std::string_view tag, std::string_view attr) {
    PageFound f{};
    f.value = FindTagAttribute(page, tag, attr, f.tagStart, f.tagEnd, f.nameStart, f.attrEnd,
                               f.valueStart, f.valueEnd);
    return f;
}

TEST(FindTagAttributeTest, QuotedGreaterThanDoesNotEndTheTag) {
    const std::string page = "<html><meta content=\"a>b\" name=\"x\"><p>";
    const PageFound f = FindInPage(page, "<META", "NAME");
    EXPECT_EQ(f.value, "x");
    EXPECT_EQ(f.tagStart, 7);
    // The tag starts at 7 and is 29 characters long, so it ends at 35. Stopping at the ">" inside
    // the quoted "a>b" would give 23 and hide the name attribute.
    EXPECT_EQ(f.tagEnd, 35);
    EXPECT_EQ(page[static_cast<std::size_t>(f.tagEnd - 1)], '>');
    EXPECT_EQ(f.nameStart, 21);  // inside "<meta content=... name=..."
    EXPECT_EQ(f.valueStart, 27);
    EXPECT_EQ(f.valueEnd, 27);
    EXPECT_EQ(f.attrEnd, 28);
    // The tag name may be given with or without the leading "<", and in either case of letters.
    EXPECT_EQ(FindPageTagAttribute(page, "meta", "content"), "a>b");
}

TEST(FindTagAttributeTest, Table) {
    struct Case {
        const char* page;
        const char* tag;
        const char* attr;
        const char* want;
        int tagStart, tagEnd;
    };
    // A tag that lacks the attribute is skipped and the search goes on, so the second meta tag is
    // found at 14. If no tag has it, the tag positions are 0 too, even though a matching tag was
    // there.
    const Case cases[] = {
        // Only a tag followed by a blank counts; a longer name does not match.
        {"<basefont href=\"x\"><BASE>\n<base\thref=\"y\">", "<BASE", "HREF", "y", 27, 41},
        {"<meta name=a><meta http-equiv=refresh content=\"0; url=x\">", "<META", "CONTENT",
         "0; url=x", 14, 57},
        {"<meta name=a>", "<META", "CONTENT", "", 0, 0},
        {"<p>no tag here</p> content=x", "<META", "CONTENT", "", 0, 0},
        // Found only after the blanks around "=" are ignored.
        {"<meta content = \"z\">", "<META", "CONTENT", "z", 1, 20},
        // A quote that is not a value does not hide the ">".
        {"<meta name=it's><meta content=x>", "<META", "CONTENT", "x", 17, 32},
        // An unclosed quote: the tag ends at the first ">" inside it.
        {"<meta name=\"a>b <meta content=x>", "<META", "CONTENT", "x", 17, 32},
        // No ">" at all: the tag runs to the end of the page.
        {"<meta content=open", "<META", "CONTENT", "open", 1, 18},
        // An empty value still ends the search.
        {"<a href=\"\"><a href=\"x\">", "<A", "HREF", "", 1, 11},
        {"", "<A", "HREF", "", 0, 0},
    };
    for (const Case& c : cases) {
        const PageFound f = FindInPage(c.page, c.tag, c.attr);
        EXPECT_EQ(f.value, c.want) << c.page;
        EXPECT_EQ(f.tagStart, c.tagStart) << c.page;
        EXPECT_EQ(f.tagEnd, c.tagEnd) << c.page;
        // The short form has to agree with the finder, including the empty value that ends the
        // search.
        EXPECT_EQ(GetFirstTagAttribute(c.page, c.tag, c.attr), c.want) << c.page;
    }
}

TEST(FindTagAttributeTest, LongTagIsReadInOnePass) {
    // One tag of many thousand attributes without its own ">" before the end.
    std::string page(200000, 'x');
    // Each round adds another "<meta" without a ">", 240000 bytes in total. Scanning from each of
    // them to the end of the page would grow with the square of their number. No time is asserted,
    // so this would show only as a very slow run.
    for (int i = 0; i < 20000; ++i) page += "<meta a='x' ";
    page += "content=q>";
    EXPECT_EQ(FindPageTagAttribute(page, "<META", "CONTENT"), "q");
}

TEST(ApplyBaseHrefTest, Table) {
    struct Case {
        const char* page;
        const char* want;
    };
    // The result is cut behind the last slash, so "sub/page.htm" gives "sub/". Blanks around the
    // address are trimmed and backslashes become slashes before that cut. Without a base tag that
    // has an href, the result is empty.
    const Case cases[] = {
        {"<head><base href=\"http://example.com/dir/page.htm\"></head>",
         "http://example.com/dir/"},
        {"<base href=\"http://example.com/dir/\">", "http://example.com/dir/"},
        {"<BASE HREF=' http://example.com\\a\\b\\ '>", "http://example.com/a/b/"},
        {"<base href=\"/\">", "/"},
        // A relative base stays relative: the links resolve it against the page.
        {"<base href=\"sub/\">", "sub/"},
        {"<base href=\"sub/page.htm\">", "sub/"},
        {"<base href=\"../up/\">", "../up/"},
        {"<base target=_blank>", ""},
        {"<html><body>no base</body></html>", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyBaseHref(c.page), c.want) << c.page;
}

TEST(FindCssImportOrUrlTest, Table) {
    struct Case {
        const char* css;
        int position, length;
    };
    // The length covers the keywords and a blank behind them, but not the bracket or the address:
    // "@import url" is 11, and "url " with its blank is 4. A plain "url" needs a bracket to follow
    // and must not be part of a longer word, so "myurl(", "urls(" and "url x" find nothing.
    const Case cases[] = {
        {"@import url(foo.css);", 1, 11},
        {"  @IMPORT \"x.css\";", 3, 8},
        {"@import urlx;", 1, 8},
        {"body { background: url (x.png) }", 20, 4},
        {"b { background:URL(x.png) }", 16, 3},
        {"a { myurl(x) }", -1, -1},
        {"a { urls(x) }", -1, -1},
        {"a { url x }", -1, -1},
        {"a@b url(x)", 5, 3},
        {"@@import x", -1, -1},  // the scan steps over the byte behind "@"
        {"@media print { }", -1, -1},
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        // Neither start value is a valid answer in the table, so a row expecting -1 also proves
        // that both outputs were written.
        int position = 0, length = 0;
        FindCssImportOrUrl(c.css, position, length);
        EXPECT_EQ(position, c.position) << c.css;
        EXPECT_EQ(length, c.length) << c.css;
    }
}

}  // namespace
