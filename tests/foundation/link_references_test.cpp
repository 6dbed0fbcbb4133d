// Character references in link values, read as a browser reads an attribute
// value (the HTML standard's rules for references in attributes): the
// decoder alone, then links of a page through the tokenizer and the URL
// tools. Every expected value is what a browser makes of the markup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/html_entities.h"
#include "foundation/html_parser_core.h"
#include "foundation/tag_attributes.h"
#include "foundation/url_tools.h"
#include "platform/inet_url.h"

namespace {

struct Case {
    std::string in;
    std::string out;
};

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(DecodeAttributeValueTest, NumericReferences) {
    const std::vector<Case> cases = {
        // At the end of a value and in its middle.
        {"/caf&#233;", "/caf\xC3\xA9"},
        {"/r&#233;sum&#233;/", "/r\xC3\xA9sum\xC3\xA9/"},
        // Without ";" the digits end the reference; nothing else goes.
        {"/q?a=1&#38b=2", "/q?a=1&b=2"},
        {"/caf&#233", "/caf\xC3\xA9"},
        {"&#233x", "\xC3\xA9x"},
        // Hexadecimal, either case of x and of the digits.
        {"Ender&#x27;s", "Ender's"},
        {"&#X41;&#x6a;&#x6A", "Ajj"},
        {"&#x41g", "Ag"},
        // Above U+FFFF: four bytes of UTF-8.
        {"/x&#x1F600;y", "/x\xF0\x9F\x98\x80y"},
        {"&#128512", "\xF0\x9F\x98\x80"},
        // Leading zeros carry no value.
        {"&#00065;&#x0000041;", "AA"},
        // No character: U+FFFD.
        {"a&#0;b", "a" + kReplacement + "b"},
        {"&#xD800;", kReplacement},
        {"&#xDFFF;", kReplacement},
        {"&#x110000;", kReplacement},
        {"&#99999999999999999999;", kReplacement},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        // 0x80..0x9F: the standard's replacement table, else the code point.
        {"&#128;", "\xE2\x82\xAC"},
        {"&#x8E;&#x9E;&#x9F;", "\xC5\xBD\xC5\xBE\xC5\xB8"},
        {"&#129;&#x9D;", "\xC2\x81\xC2\x9D"},
        // The markup characters too: the address really holds them.
        {"&#60;&#62;&#34;&#38;", "<>\"&"},
        {"&#38;amp;", "&amp;"},
        // Malformed: as written, nothing dropped.
        {"a&#;bc", "a&#;bc"},
        {"a&#x;bc", "a&#x;bc"},
        {"a&#xg;", "a&#xg;"},
        {"a&#b", "a&#b"},
        {"a&#", "a&#"},
        {"a&#x", "a&#x"},
        {"& #65;", "& #65;"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeAttributeValue(c.in), c.out) << c.in;
}

TEST(DecodeAttributeValueTest, NamedReferences) {
    const std::vector<Case> cases = {
        {"&eacute;", "\xC3\xA9"},
        {"&Eacute;", "\xC3\x89"},
        {"?q=&uuml;", "?q=\xC3\xBC"},
        {"&amp;&lt;&gt;&quot;", "&<>\""},
        {"&AMP;&LT;&GT;&QUOT;", "&<>\""},
        {"&apos;&euro;&hellip;", "'\xE2\x82\xAC\xE2\x80\xA6"},
        // Decoded once: what a reference gives is never read again.
        {"q?lit=1&amp;amp;b=2", "q?lit=1&amp;b=2"},
        {"&amp;#39;", "&#39;"},
        // The blanks as the characters they are.
        {"a&nbsp;b",
         "a\xC2\xA0"
         "b"},
        {"&ensp;&emsp;&thinsp;", "\xE2\x80\x82\xE2\x80\x83\xE2\x80\x89"},
        // A legacy name without ";": decoded unless "=" or a letter or
        // digit follows it.
        {"?a=1&copy=2", "?a=1&copy=2"},
        {"&amp=", "&amp="},
        {"?x&copy2", "?x&copy2"},
        {"&eacutex", "&eacutex"},
        {"&copy", "\xC2\xA9"},
        {"&copy b", "\xC2\xA9 b"},
        {"a&amp", "a&"},
        {"?a&lt/", "?a</"},
        {"&nbsp-", "\xC2\xA0-"},
        {"&notit;", "&notit;"},
        {"&not/", "\xC2\xAC/"},
        // Names that need ";" stay as written without it.
        {"&euro", "&euro"},
        {"&apos", "&apos"},
        {"&hellip x", "&hellip x"},
        // Unknown names and other case forms.
        {"&foo;", "&foo;"},
        {"&EACUTE;", "&EACUTE;"},
        {"&Amp;", "&Amp;"},
        {"&unknownlongname;", "&unknownlongname;"},
        {"&;", "&;"},
        {"a & b", "a & b"},
        {"&&amp;", "&&"},
        {"no reference", "no reference"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeAttributeValue(c.in), c.out) << c.in;
}

// The last resolved link of the markup (after a base element's own), on a
// page of host h.
std::string LastLink(const std::string& markup, const std::string& pageUrl = "http://h/dir/page.htm") {
    TMyHtmlParserCore parser;
    parser.Html = markup;
    parser.Parse();
    parser.ExtractLinks(pageUrl);
    parser.ExtractBackground(pageUrl);
    parser.ExtractStyleSheets(pageUrl);
    for (int i = parser.GetCount() - 1; i >= 0; --i) {
        const std::string& link = parser.GetElement(i)->Link;
        if (!link.empty()) return link;
    }
    return {};
}

TEST(LinkReferencesTest, TheTokenizerGivesTheAddressABrowserRequests) {
    struct LinkCase {
        std::string markup;
        std::string link;     // the absolute address
        std::string request;  // its request line form
    };
    const std::vector<LinkCase> cases = {
        {"<a href=\"/caf&#233;\">", "http://h/caf\xC3\xA9", "http://h/caf%C3%A9"},
        {"<a href=\"/r&#233;sum&#233;/\">", "http://h/r\xC3\xA9sum\xC3\xA9/", "http://h/r%C3%A9sum%C3%A9/"},
        {"<a href=\"/q?a=1&#38b=2\">", "http://h/q?a=1&b=2", "http://h/q?a=1&b=2"},
        {"<a href=\"q?lit=1&amp;amp;b=2\">", "http://h/dir/q?lit=1&amp;b=2", "http://h/dir/q?lit=1&amp;b=2"},
        {"<a href=\"?a=1&copy=2\">", "http://h/dir/page.htm?a=1&copy=2", "http://h/dir/page.htm?a=1&copy=2"},
        {"<a href=\"?q=&uuml;\">", "http://h/dir/page.htm?q=\xC3\xBC", "http://h/dir/page.htm?q=%C3%BC"},
        {"<a href='/wiki/Ender&#39;s_Game'>", "http://h/wiki/Ender's_Game", "http://h/wiki/Ender's_Game"},
        {"<a href=\"/x&#x1F600;\">", "http://h/x\xF0\x9F\x98\x80", "http://h/x%F0%9F%98%80"},
        {"<a href=\"/a&quot;b&lt;c&gt;\">", "http://h/a\"b<c>", "http://h/a%22b%3Cc%3E"},
        {"<a href=\"/m&#;x\">", "http://h/m&#;x", "http://h/m&#;x"},
        {"<a href=\"/s&nbsp;t\">", "http://h/s\xC2\xA0t", "http://h/s%C2%A0t"},
        // An address keeps its quotes; a wrapper is still cut to the one
        // it carries.
        {"<a href=\"http://h/wiki/Ender&#39;s_Game\">", "http://h/wiki/Ender's_Game", "http://h/wiki/Ender's_Game"},
        {"<a href=\"http://h/a&quot;b\">", "http://h/a\"b", "http://h/a%22b"},
        {"<a href=\"go.htm?u=http://o/x'y\">", "http://o/x", "http://o/x"},
        // An absolute address is decoded once and then left alone.
        {"<a href=\"http://o/a?x=1&amp;y=2&amp;amp;z\">", "http://o/a?x=1&y=2&amp;z", "http://o/a?x=1&y=2&amp;z"},
        // Every road of the tokenizer: frames, forms, images, backgrounds,
        // style sheets, inline styles and the base address.
        {"<iframe src=\"f&#233;.htm\">", "http://h/dir/f\xC3\xA9.htm", "http://h/dir/f%C3%A9.htm"},
        {"<form action=\"/s?a=1&amp;b=2\">", "http://h/s?a=1&b=2", "http://h/s?a=1&b=2"},
        {"<img src=\"/i&#x2e;png\">", "http://h/i.png", "http://h/i.png"},
        {"<td background=\"/bg&#95;1.png\">", "http://h/bg_1.png", "http://h/bg_1.png"},
        {"<link rel=\"stylesheet\" href=\"/c.css?v=1&amp;t=2\">", "http://h/c.css?v=1&t=2", "http://h/c.css?v=1&t=2"},
        {"<base href=\"http://h/b&#97;se/\"><a href=\"x&amp;y\">", "http://h/base/x&y", "http://h/base/x&y"},
        // Style blocks are raw text: a browser reads no references there.
        {"<style>@import \"/i.css?a=1&amp;b=2\";</style>", "http://h/i.css?a=1&amp;b=2", "http://h/i.css?a=1&amp;b=2"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.markup);
        const std::string link = LastLink(c.markup);
        EXPECT_EQ(link, c.link);
        EXPECT_EQ(InetEscapeUrl(link), c.request);
    }
}

TEST(LinkReferencesTest, AnInlineStyleIsReadAsItsAttributeSays) {
    TMyHtmlParserCore parser;
    parser.Html = "<div style=\"background:url(/u&#233;.png)\">x</div>";
    parser.Parse();
    parser.ExtractStyleSheets("http://h/dir/page.htm");
    EXPECT_NE(parser.GetElement(0)->GetTagText().find("url(http://h/u\xC3\xA9.png)"), std::string::npos)
        << parser.GetElement(0)->GetTagText();
}

TEST(LinkReferencesTest, TheBaseAddressIsReadOnce) {
    EXPECT_EQ(ApplyBaseHref("<base href=\"http://h/a&amp;b/\">"), "http://h/a&b/");
    EXPECT_EQ(ApplyBaseHref("<base href=\"http://h/a&amp;amp;b/\">"), "http://h/a&amp;b/");
}

}  // namespace
