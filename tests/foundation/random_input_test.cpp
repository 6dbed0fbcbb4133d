// Robustness of the foundation's readers of untrusted text (web pages, URLs,
// bookmark and settings files) against random bytes, mutated realistic texts
// and structured nasties. Inputs come from fixed seeds, so every run sees the
// same texts; the checks are the invariants that must hold for any input.
// Meant to run under AddressSanitizer/UBSan, where a stray read shows up.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/content_sniffing.h"
#include "foundation/crc32.h"
#include "foundation/html_css_matching.h"
#include "foundation/html_entities.h"
#include "foundation/html_link_resolution.h"
#include "foundation/html_parser_core.h"
#include "foundation/ini_file.h"
#include "foundation/markup_cleaning.h"
#include "foundation/regex_functions.h"
#include "foundation/simple_ini.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/tag_attributes.h"
#include "foundation/text_encoding.h"
#include "foundation/url_tools.h"
#include "support/random_input.h"
#include "support/test_support.h"

using namespace bvtest;
using namespace std::string_literals;

namespace {

const std::vector<std::string> kUrlSeeds = {
    "http://www.example.com/",
    "https://user:pass@www.example.co.uk:8080/dir/sub/../page.html?q=1&amp;r=2#frag",
    "http://[2001:db8::1]:8080/a%20b/c%2Fd?x=%41%zz",
    "HTTPS://Example.COM:443",
    "ftp://ftp.example.org/pub/file.tar.gz",
    "ftps://u@host/./a/./b/../../c",
    "file:///home/user/My%20Documents/index.htm#top",
    "file://localhost/tmp/a b.html?x",
    "file://server/share/file.txt",
    "C:\\dir\\a.htm",
    "\\\\server\\share\\x.htm",
    "/usr/share/doc/index.html",
    "mailto:someone@example.com",
    "data:image/png;base64,iVBORw0KGgo=",
    "//cdn.example.net/lib.js",
    "../up/one.html",
    "#anchor",
    "?only=query",
    "http://xn--bcher-kva.example/",
    "http://b\xC3\xBC" "cher.example/\xE2\x82\xAC",
    "http://host:99999999999999999999/",
    "http://@:/",
    "http://a.b.co.x/path with blanks/",
};

const std::vector<std::string> kUrlTokens = {
    "://", "http", "https", "file:", "file://", "file:///", "localhost", "@", ":", "[", "]",
    "::1", "%20", "%", "%2", "..", ".", "/", "\\", "#", "?", "&amp;", "www.", ".com",
    "co.", ":8080", "xn--"};

const std::vector<std::string> kHtmlSeeds = {
    R"HTML(<!DOCTYPE html><html><head><title>T &amp; t</title>
<base href="http://example.com/dir/sub/page.html">
<meta http-equiv="refresh" content="0; URL=../next.html">
<link rel="stylesheet" href="style.css"><style>body { background: url('bg.png'); }
/* <!-- not a comment --> */ @import "more.css";</style>
<script>var s = "<a href='no.html'>"; if (a < b) { x = "</div>"; }</script>
</head><body background="b.gif" class="main" id="top">
<!-- a comment <a href="hidden.html"> -->
<!--[if IE]><p>old</p><![endif]-->
<h1 class="h">Title &eacute;&#233;&#xE9;&nbsp;&#x110000;&#55296;</h1>
<a href="a.html" name="n1">first</a> <a href='/abs?x=1&amp;y=2#f'>second</a>
<a href=unquoted.html>third</a><a href="#n1">self</a><a id="n2">x</a>
<img src="i.png" srcset="s.jpg 300w, l.jpg 800w" data-src="lazy.jpg" alt="pic">
<div style="background-image:url(&quot;d.png&quot;)"><span class="c">in</span></div>
<table><tr><td>1</td><td>2</td></tr><tr><th>h</th></tr></table>
<svg width="10"><text x="1">svg text</text><a xlink:href="s.html">s</a></svg>
<iframe src="f.html"></iframe><frameset><frame src="fr.html"></frameset>
<form action="post.cgi"><input type="image" src="btn.png"></form>
<noscript><a href="ns.html">ns</a></noscript>
<object data="o.swf"><param name="movie" value="m.swf"><embed src="e.swf"></object>
<area href="map.html"><picture><source srcset="p.webp 2x"></picture>
<a href="\"http:\/\/json.example\/x\"">json</a>
</body></html>)HTML",
    "<html><body><ul><li><a href=\"x\">1<li>2</ul><ol><li>3</ol><p>para<br>line</p>"
    "<blockquote><pre><code>c</code></pre></blockquote><dl><dt>t<dd>d</dl></body></html>",
    "<zovinfo><zovkeyword1>k</zovkeyword1><zovwarningbegin>w<zovwarningend>"
    "<zovrssitem><zovrssitemtitle>t</zovrssitemtitle><zovrssitemlink>http://l/</zovrssitemlink>"
    "</zovrssitem></zovinfo>",
    "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"><style>.a{fill:url(#g)}"
    "</style><text>hi</text></svg>",
    "<a href='x'",
    "<!--",
    "<script>",
    "<style>a{",
    "<![CDATA[ x ]]>",
    "<! doctype>< /a><a/><//><a =x>",
};

const std::vector<std::string> kHtmlTokens = {
    "<",        ">",       "</",        "/>",       "<!--",      "-->",     "<!",
    "<a href=", "<img src=", "<base href=", "<script>", "</script>", "<style>", "</style>",
    "<svg>",    "</svg>",  "<table>",   "<tr>",     "<td>",      "</table>", "<div class=",
    "<span id=", "&amp;",  "&#",        "&#x",      "&lt;",      "\"",      "'",
    "=",        "url(",    "@import",   "<!--[if",  "<![endif]-->", "<title>", "<noscript>",
    "<meta",    "srcset=", "style=",    "background=", "\\\"",    "<a name=", "<zov"};

// Realistic links crossing the random ones, for the link resolution.
const std::vector<std::string> kPageUrls = {
    "http://example.com/dir/page.html", "https://u:p@[::1]:8443/a/b/", "file:///tmp/x/y.htm",
    "", "http://h", "ftp://f.example/pub/"};

std::mt19937 Rng(std::uint32_t seed) { return std::mt19937(seed); }

// 1-based positions with -1 or 0 for "none" must lie inside the text.
void ExpectInside(int position, int length, std::size_t size, const std::string& input) {
    if (position <= 0) return;
    EXPECT_GE(length, 0) << input;
    EXPECT_LE(static_cast<std::size_t>(position) + static_cast<std::size_t>(length) - 1,
              size + (length == 0 ? 1 : 0))
        << input;
}

void ExpectPositionInside(int position, std::size_t size, const std::string& input) {
    if (position == 0 || position == -1) return;
    EXPECT_GE(position, 1) << input;
    EXPECT_LE(static_cast<std::size_t>(position), size) << input;
}

// Every URL routine on one text; the round trips must hold.
void ExerciseUrl(const std::string& url, const std::string& other) {
    RCrackUrl parts = CrackUrl(url);
    (void)GetRegisteredDomain(parts.sHost);
    (void)GetRegisteredDomain(url);
    (void)IsHttpUrl(url);
    (void)IsFtpUrl(url);
    (void)IsLocalFileUrl(url);
    (void)IsPosixPath(url);
    EXPECT_EQ(UrlDecode(UrlEncode(url)), url);
    (void)UrlDecode(url);
    (void)GetUrlAnchor(url);
    (void)RemoveUrlAnchor(url);
    (void)RemoveUrlQuery(url);
    (void)MakeFileUrl(url);
    (void)UrlToFilePath(url);
    (void)UrlEndsWithExt(url, ".html");
    (void)UrlEndsWithExt(url, "");
    (void)ExtractUrlDir(url);
    (void)ExtractUrlFileName(url);
    (void)NormalizeUrl(url);
    (void)NormalizeUrl(NormalizeUrl(url));
    (void)BuildAbsoluteUrl(url, parts.sScheme, parts.sHostPort, other);
    (void)MakeAbsoluteUrl(other, url, other);
    (void)MakeAbsoluteUrl("", other, url);
    (void)MakeAbsoluteUrl(url, other, url);
    (void)ResolveLinkUrl(other, url, other);
    (void)ResolveLinkUrl(url, other, url);
    (void)ResolveLinkUrl("", url, url);
}

}  // namespace

TEST(RandomUrlInputTest, MutatedUrlsAndRandomBytes) {
    std::mt19937 rng = Rng(1001);
    for (int i = 0; i < 6000; ++i) {
        std::string url;
        switch (i % 3) {
            case 0: url = MutatedSeed(rng, kUrlSeeds, kUrlTokens); break;
            case 1: url = RandomFrom(rng, "htpfils:/\\@[]:.%20#?&amp;x", 40); break;
            default: url = RandomBytes(rng, 40); break;
        }
        const std::string other = MutatedSeed(rng, kUrlSeeds, kUrlTokens);
        ExerciseUrl(url, other);
    }
}

TEST(RandomUrlInputTest, StructuredNasties) {
    const std::vector<std::string> nasties = {
        "",
        ":",
        "://",
        "http://",
        "http:///",
        "file://",
        "file:",
        "file:///",
        "%",
        "%%",
        "%4",
        Repeat("%", 5000),
        Repeat("../", 5000),
        "http://h/" + Repeat("../", 3000),
        "http://h/" + Repeat("./", 3000),
        "http://h/" + Repeat("a/", 3000) + Repeat("../", 4000),
        "http://" + Repeat("a.", 5000),
        "http://" + Repeat(":", 5000),
        "http://" + Repeat("@", 5000),
        "http://[" + Repeat(":", 500),
        "http://" + Repeat("[", 500) + "]",
        "file://" + Repeat("/", 5000),
        Repeat("#", 5000),
        Repeat("?", 5000),
        Repeat("&amp;", 3000),
        "http://a\0b/\0"s,
        "http://h/\xFF\xFE\xC3",
        "http://h:" + Repeat("9", 400) + "/",
        "C:",
        "C:\\",
        "\\\\",
        "\\",
        "#",
        "mailto:",
        "data:",
    };
    for (const std::string& a : nasties) {
        for (const std::string& b : {std::string(), std::string("http://example.com/d/p.html"),
                                     std::string("file:///tmp/p.htm"), std::string("../x")}) {
            ExerciseUrl(a, b);
        }
    }
}

// Links of many "." and ".." segments: each segment is dealt with once, not by
// a search from the start of the path and an erase in its middle (the test's
// time limit catches a quadratic relapse).
TEST(RandomUrlInputTest, LongDotSegmentRunsStayLinear) {
    constexpr int n = 200000;
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Every "./" at the start of the path goes in the one pass.
        {"http://h/" + Repeat("./", n) + "x", "http://h/x"},
        {"http://h/" + Repeat("../", n) + "x", "http://h/x"},
        {"http://h/" + Repeat("a/", n) + Repeat("../", n) + "x", "http://h/x"},
        {"http://h/" + Repeat("a/", n) + Repeat("../", n - 1) + "x", "http://h/a/x"},
        {"http://h/" + Repeat("a/./", n) + "x", "http://h/" + Repeat("a/", n) + "x"},
        {"http://h/" + Repeat("a/b/../", n) + "x", "http://h/" + Repeat("a/", n) + "x"},
        {"http://h/" + Repeat("./../", n) + "x?" + Repeat("./", 10), "http://h/x?" + Repeat("./", 10)},
        {"file:///" + Repeat("d/../", n) + "x.htm", "file:///x.htm"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeUrl(in), out) << in.substr(0, 40);
    EXPECT_EQ(MakeAbsoluteUrl("", "http://h/d/p.html", Repeat("./", n) + "x"), "http://h/d/x");
    EXPECT_EQ(MakeAbsoluteUrl("", "http://h/d/e/p.html", Repeat("../", n) + "x"), "http://h/x");
}

TEST(RandomUrlInputTest, FindAllUrlsInRandomText) {
    std::mt19937 rng = Rng(1002);
    for (int i = 0; i < 400; ++i) {
        std::string text = Mutate(rng, "see http://www.example.com/a?b=1#c and ftp://x.org/y, "
                                       "https://a.b-c.de/%41~x+y@z. end",
                                  kUrlTokens);
        if (i % 4 == 0) text += RandomBytes(rng, 60);
        const std::string all = FindAllUrls(text);
        const std::string first = FindFirstUrl(text);
        // Every found URL is written as in the text.
        if (!first.empty()) {
            EXPECT_NE(text.find(first), std::string::npos) << text;
            EXPECT_EQ(all.substr(0, first.size()), first) << text;
        } else {
            EXPECT_EQ(all, "") << text;
        }
    }
    (void)FindAllUrls(Repeat("http://a.b", 2000));
    (void)FindAllUrls("http://" + Repeat("a.", 3000));
}

TEST(RandomRegexInputTest, FixedPatternsOnRandomSubjects) {
    const std::vector<std::string> patterns = {
        "a", "http://[^\"]+", "(ab|cd)+", "\\d{2,}", "^x", "$", "\\bword\\b", "[\\x{100}-\\x{2000}]+",
        "\xC3\xA9+", ".*", "(?:a|b)*?c", "\\W+", "", "(", "[", "a{3,2}", "\\", "(?<n>x)\\k<n>",
        "\\s*<a\\s+href=\"([^\"]*)\"", "[[:alpha:]]+", "\\p{L}+", "x++y",
        "regex(abc)"};
    std::mt19937 rng = Rng(2001);
    const std::vector<std::string> subjects = {
        "The word and http://example.com/x\"y and <a href=\"link.html\">",
        "\xC3\x89t\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80 caf\xC3\xA9",
        "aaaaabababcdcdcd 12345 xyz"};
    for (int i = 0; i < 1500; ++i) {
        std::string subject = (i % 2 == 0) ? MutatedSeed(rng, subjects) : RandomBytes(rng, 80);
        const std::string& pattern = patterns[i % patterns.size()];
        std::int32_t position = 0;
        std::int32_t length = 0;
        (void)RegexFind(subject, pattern, position, length, false);
        if (position != -1) {
            EXPECT_GE(position, 1) << subject;
            EXPECT_GE(length, 0) << subject;
            EXPECT_LE(static_cast<std::size_t>(position + length - 1), subject.size()) << subject;
        }
        (void)RegexFindFirst(subject, pattern, false);
        (void)RegexFindAll(subject, pattern, false);
        (void)RegexReplace(subject, pattern, "[$0]", false);
        (void)RegexReplace(subject, pattern, "$", false);
        std::string parsed;
        (void)ParseRegexPrefix(subject, parsed);
        (void)ParseRegexPrefix("regex(" + subject + ")", parsed);
    }
    // Random patterns too: any text may come in as a search term.
    for (int i = 0; i < 300; ++i) {
        const std::string pattern = RandomFrom(rng, "ab()[]{}|*+?.\\^$-,0123dDwWsSbBpL<>=!:\xC3\xA9", 12);
        std::int32_t position = 0;
        std::int32_t length = 0;
        (void)RegexFind(subjects[i % subjects.size()], pattern, position, length, false);
        (void)RegexReplace(subjects[i % subjects.size()], pattern, "$0$0", false);
        (void)LowerCasePattern(std::u16string(pattern.begin(), pattern.end()));
    }
    (void)LowerCasePattern(u"\\");
    (void)LowerCasePattern(u"ABC\\");
}

// Patterns that look to the end of the text for every short match did work
// quadratic in the text over the matches of one call. All matches of a call
// share one step budget now: such a search ends in the memory-limit error in
// time linear in the text (the test's time limit catches a relapse), while an
// ordinary search through a long text finds everything as before.
TEST(RandomRegexInputTest, LookingFarAheadForEveryMatchEndsInTheLimitError) {
    const std::string as(200000, 'a');
    for (const char* pattern : {"(?=(a+))+", "a+b|a", "a(?=a*$)"}) {
        EXPECT_EQ(RegexFindAll(as, pattern, false), "") << pattern;
        EXPECT_EQ(RegexReplace(as, pattern, "x", false), as) << pattern;
    }

    std::string text;
    std::string urls;
    for (int i = 0; i < 20000; ++i) {
        const std::string url = "http://h" + std::to_string(i) + ".example.com/p?q=" + std::to_string(i);
        text += "see " + url + " and more text, ";
        urls += url + "\r\n";
    }
    EXPECT_EQ(FindAllUrls(text), urls);
    EXPECT_EQ(RegexReplace(text, "see ", "", false).size(), text.size() - 4 * 20000);
    EXPECT_EQ(RegexFindAll(as, "a", false).size(), 3 * as.size());
}

TEST(RandomEntityInputTest, DecodersAndEncoders) {
    std::mt19937 rng = Rng(3001);
    const std::vector<std::string> seeds = {
        "a &amp; b &lt;c&gt; &quot;q&quot; &eacute;&Eacute;&nbsp;&ensp;&emsp; &#233;&#xE9;&#x1F600;",
        "&#0;&#;&#x;&#xD800;&#x110000;&#99999999999999999999;&#-1;&#x-1;&#65&#x41",
        "&#60;&#62;&#38;&#34;&#128;&#129;&#300; see http://a.com/x?y&amp;z and &lt;http://b.org&gt;",
        "&amp",
        "&",
    };
    const std::vector<std::string> tokens = {"&", "&#", "&#x", ";", "&amp;", "&lt;", "&gt;", "9",
                                             "F", "http://", "www.", "<a href=", "&nbsp;"};
    for (int i = 0; i < 8000; ++i) {
        const std::string s = (i % 3 == 2) ? RandomBytes(rng, 60) : MutatedSeed(rng, seeds, tokens);
        (void)DecodeHtmlEntities(s);
        (void)DecodeHtmlEntities(s, false, false);
        (void)DecodeBasicEntities(DecodeHtmlEntities(s));
        (void)DecodeHtmlEntities(DecodeBasicEntities(s));
        const std::string encoded = EncodeHtmlEntities(s);
        EXPECT_EQ(encoded.find('<'), std::string::npos);
        EXPECT_EQ(encoded.find('>'), std::string::npos);
        EXPECT_EQ(DecodeBasicEntities(encoded), s) << s;
        EXPECT_EQ(DecodeAttributeValue(encoded), s) << s;
        (void)HtmlEscapeAndLinkify(s);
    }
    for (const std::string& s :
         {Repeat("&", 20000), Repeat("&#", 10000), "&#" + Repeat("9", 20000) + ";",
          "&#x" + Repeat("F", 20000) + ";", Repeat("&amp;", 5000), Repeat("&lt;http://a.b/", 2000)}) {
        (void)DecodeHtmlEntities(s);
        (void)DecodeBasicEntities(s);
        (void)DecodeAttributeValue(s);
        (void)HtmlEscapeAndLinkify(s);
    }
}

TEST(RandomTagInputTest, AttributeReadersAndWriters) {
    std::mt19937 rng = Rng(4001);
    const std::vector<std::string> tagSeeds = {
        "<a href=\"x.html\" name='n' title=t>",
        "<IMG SRC = 'i.png' ALT=\"a\" />",
        "<a\thref\n=\r\"x\ty\">",
        "<meta http-equiv=refresh content=\"0;url=x\">",
        "<a href=>",
        "<a href=\"unterminated",
        "<a href",
        "<base href=\" http://example.com/d/p.html \">",
    };
    const std::vector<std::string> tokens = {"<", ">", "=", "\"", "'", "href", "HREF", " ", "/>",
                                             "\t", "<a ", "<base ", "url(", "@import"};
    for (int i = 0; i < 8000; ++i) {
        const std::string tag = MutatedSeed(rng, tagSeeds, tokens);
        int nameStart = 0, attrEnd = 0, valueStart = 0, valueEnd = 0;
        (void)FindTagAttributeValue(tag, "href", nameStart, attrEnd, valueStart, valueEnd);
        ExpectPositionInside(nameStart, tag.size(), tag);
        ExpectPositionInside(attrEnd, tag.size(), tag);
        ExpectPositionInside(valueStart, tag.size(), tag);
        ExpectPositionInside(valueEnd, tag.size(), tag);
        (void)GetTagAttribute(tag, "href");
        (void)GetTagAttribute(tag, "");
        (void)RemoveTagAttribute(tag, "href");
        (void)RemoveTagAttribute(tag, "alt");
        (void)SetTagAttribute(tag, "href", "new.html");
        (void)SetTagAttribute(tag, "", "");

        const std::string page = "x" + tag + tag + Mutate(rng, tag, tokens);
        int tagStart = 0, tagEnd = 0;
        (void)FindTagAttribute(page, "<A", "HREF", tagStart, tagEnd, nameStart, attrEnd,
                               valueStart, valueEnd);
        ExpectPositionInside(tagStart, page.size(), page);
        ExpectPositionInside(tagEnd, page.size(), page);
        if (tagStart > 0) {
            const std::size_t tagSize = static_cast<std::size_t>(tagEnd - tagStart + 1);
            EXPECT_GE(tagEnd, tagStart) << page;
            ExpectPositionInside(nameStart, tagSize, page);
            ExpectPositionInside(valueEnd, tagSize, page);
        }
        (void)FindTagAttribute(page, "META", "content", tagStart, tagEnd);
        (void)FindPageTagAttribute(page, "base", "href");
        (void)GetFirstTagAttribute(page, "<a", "href");
        (void)ApplyBaseHref(page);

        const std::string css = Mutate(rng, "a{background:url(x.png)} @import url(\"y.css\"); @import 'z';",
                                       tokens);
        int position = 0, length = 0;
        FindCssImportOrUrl(css, position, length);
        if (position != -1) {
            ExpectInside(position, length, css.size(), css);
        }
    }
    for (const std::string& s : {Repeat("<a href=", 5000), "<a " + Repeat("x=", 5000),
                                 "<a href=\"" + Repeat("x", 20000), Repeat("@import", 3000),
                                 Repeat("url(", 5000), Repeat("<base href=", 3000), std::string("<"),
                                 std::string("<base href=\"/\">")}) {
        int a = 0, b = 0;
        (void)GetTagAttribute(s, "href");
        (void)FindPageTagAttribute(s, "<a", "href");
        (void)ApplyBaseHref(s);
        FindCssImportOrUrl(s, a, b);
    }
}

TEST(RandomMarkupInputTest, CleaningAndSniffing) {
    std::mt19937 rng = Rng(5001);
    for (int i = 0; i < 4000; ++i) {
        const std::string html = (i % 4 == 3) ? RandomBytes(rng, 200) : MutatedSeed(rng, kHtmlSeeds, kHtmlTokens);
        const std::string cleaned = RemoveConditionalComments(html);
        const std::string stripped = RemoveScriptsAndStyles(html);
        EXPECT_EQ(stripped.find('\x08'), std::string::npos);
        (void)RemoveScriptsAndStyles(html, true);
        (void)LooksLikeHtml(html);
        (void)LooksLikeJavaScript(html);
        (void)GetBodyTextKind(html);
        (void)LooksLikeSvg(html);
        (void)IsWebPData(html);
    }
    for (const std::string& s :
         {Repeat("<script>", 4000), Repeat("<!--", 4000), Repeat("<style>", 4000),
          Repeat("</ ", 4000), Repeat("<!--[if", 3000), Repeat("<![endif]", 3000),
          Repeat("<noscript>", 3000), "RIFF\x10\0\0\0WEBP"s, std::string("RIFF"),
          std::string("{"), std::string("<svg"), std::string("<?xml"), std::string("\x08")}) {
        (void)RemoveConditionalComments(s);
        (void)RemoveScriptsAndStyles(s);
        (void)LooksLikeHtml(s);
        (void)LooksLikeJavaScript(s);
        (void)GetBodyTextKind(s);
        (void)LooksLikeSvg(s);
        (void)IsWebPData(s);
    }
}

namespace {

// Parses the page and runs every operation a crawl or the light viewer runs
// on it, checking the elements' basic invariants.
void ParseAndWalk(const std::string& html, const std::string& pageUrl) {
    TMyHtmlParserCore parser;
    parser.Html = html;
    parser.Parse();
    const std::int32_t count = parser.GetCount();
    EXPECT_EQ(parser.GetElement(-1), nullptr);
    EXPECT_EQ(parser.GetElement(count), nullptr);
    for (std::int32_t i = 0; i < count; ++i) {
        TMyHtmlElem* elem = parser.GetElement(i);
        ASSERT_NE(elem, nullptr);
        (void)elem->GetLowerText();
        (void)elem->GetTagName();
        (void)elem->GetCssClass();
        (void)elem->GetCssId();
        (void)elem->GetHelpId();
        (void)ElementMatchesSelector(*elem, "div.main");
        (void)ElementMatchesSelector(*elem, "#top");
        (void)ElementMatchesSelector(*elem, "$x");
        (void)ElementMatchesSelector(*elem, "");
        // Each call walks back to the page's start: a sample is enough.
        if (i % 97 == 0 || count < 500) (void)parser.GetCssClassAndIdList(i, (i % 2) == 0);
    }
    parser.ExtractLinks(pageUrl);
    parser.ExtractBackground(pageUrl);
    parser.ExtractStyleSheets(pageUrl);
    (void)parser.IsPageAnchor("#n1");
    (void)parser.IsPageAnchor("");
    (void)parser.IsPageAnchor("#");
    for (std::int32_t i = 0; i < parser.GetCount(); ++i) {
        TMyHtmlElem* elem = parser.GetElement(i);
        (void)UnescapeJsonLink(elem->RawLink);
        (void)PickWidestSrcsetCandidate(elem->GetTagText());
    }
    parser.MatchCss("div.main");
    parser.MatchCss("span");
    parser.MatchCss(".c");
    parser.MatchCss("");
    (void)parser.HasBalancedTables();
    parser.MarkElementsByClass("c", tcDiv, tcDivClose);
    parser.MarkElementsByClass("", tcSpan, tcSpanClose);
    // CollectMatchRange scans to the closing element: a few starts suffice.
    for (std::int32_t i = 0, tried = 0; i < parser.GetCount() && tried < 40; ++i) {
        TMyHtmlElem* elem = parser.GetElement(i);
        if (elem->HasClose && !elem->IsClose) {
            ++tried;
            std::int32_t index = i;
            std::string text, source;
            parser.CollectMatchRange(index, *elem, text, source);
            EXPECT_GE(index, i);
            EXPECT_LT(index, parser.GetCount());
        }
    }
    parser.FlattenTables();
    for (std::int32_t i = 0; i < parser.GetCount(); ++i) (void)parser.GetElement(i)->GetLowerText();
    // A second parse of the same object starts over cleanly.
    parser.Html = html;
    parser.Parse();
    parser.Clear();
    EXPECT_EQ(parser.GetCount(), 0);
}

}  // namespace

TEST(RandomHtmlInputTest, MutatedPagesParseAndResolve) {
    std::mt19937 rng = Rng(6001);
    for (int i = 0; i < 2500; ++i) {
        std::string html;
        switch (i % 5) {
            case 0: html = RandomBytes(rng, 300); break;
            case 1: html = RandomFrom(rng, "<>/!-=\"' ahrefsvgstyle&#;", 300); break;
            default: html = MutatedSeed(rng, kHtmlSeeds, kHtmlTokens); break;
        }
        ParseAndWalk(html, kPageUrls[i % kPageUrls.size()]);
    }
}

TEST(RandomHtmlInputTest, StructuredNasties) {
    const std::vector<std::string> pages = {
        "",
        "<",
        "<a",
        "</",
        "<!",
        "<!-",
        "<!--",
        "<!---->",
        "<svg",
        "<style",
        "<script",
        "<a href=\"",
        "<a href='",
        "<base href=\"\">",
        "<base href=\"/\">",
        "<base href=\"http://\">",
        Repeat("<div>", 20000),
        Repeat("</div>", 20000),
        Repeat("<svg>", 10000),
        Repeat("<style>", 10000),
        Repeat("<script>", 10000),
        Repeat("<!--", 10000),
        Repeat("<table><tr><td>", 3000),
        Repeat("</td></tr></table>", 3000) + Repeat("<table>", 100),
        Repeat("<a href=x>", 5000),
        "<a href=\"" + Repeat("../", 5000) + "\">",
        "<img srcset=\"" + Repeat("a.jpg 99999999999999999999w, ", 500) + "\">",
        "<div style=\"background:" + Repeat("url(", 3000) + "\">",
        "<a\0href=\"x\">\0</a>"s,
        "<a href=\"\xFF\xFE\">\xC3</a>",
        "<title>" + Repeat("&", 5000),
        Repeat("<", 20000),
        Repeat(">", 20000),
        "<" + Repeat("a", 20000),
        "<zovkeyword" + Repeat("x", 1000) + ">",
    };
    for (const std::string& page : pages) {
        ParseAndWalk(page, "http://example.com/d/p.html");
    }
    // Deep nesting under the real seed page.
    ParseAndWalk(Repeat("<div class=\"c\"><span>", 2000) + kHtmlSeeds[0], "http://e.com/");
    EXPECT_EQ(UnescapeJsonLink("\\\""), "\\\"");
    (void)UnescapeJsonLink("\\");
    (void)UnescapeJsonLink("\\\"\\\"");
    EXPECT_EQ(PickWidestSrcsetCandidate(""), "");
    (void)PickWidestSrcsetCandidate(",,, ,");
    (void)PickWidestSrcsetCandidate("a 99999999999999999999999w, b 1w");
}

// Found by this sweep: MatchCss scanned from every matching tag that never
// closes to the page's end (and built the source text on the way), and
// MarkElementsByClass hid the same tail again from every nested match; 20000
// unclosed matching tags took seconds to minutes. Both stay linear now (the
// test's time limit would catch a relapse), with the same results.
TEST(RandomHtmlInputTest, UnclosedMatchingTagsStayLinear) {
    TMyHtmlParserCore parser;
    parser.Html = Repeat("<div class=\"main\">x", 20000) + "<div class=main>in</div>";
    parser.Parse();
    parser.MatchCss("div.main");
    ASSERT_EQ(parser.CssMatches.size(), 1u);
    EXPECT_EQ(parser.CssMatches[0]->Html, "<div class=main>in</div>");
    EXPECT_EQ(parser.CssMatches[0]->Text, "in");

    parser.MarkElementsByClass("main", tcDiv, tcDivClose);
    ASSERT_GT(parser.GetCount(), 3);
    EXPECT_TRUE(parser.GetElement(0)->Hidden);
    EXPECT_TRUE(parser.GetElement(parser.GetCount() - 1)->Hidden);  // the first div never closes

    // Nested and closed: the outer match takes the inner one in.
    TMyHtmlParserCore nested;
    nested.Html = "<div class=a>1<div class=a>2</div>3</div><p>4</p><div class=a>5";
    nested.Parse();
    nested.MatchCss("div.a");
    ASSERT_EQ(nested.CssMatches.size(), 1u);
    EXPECT_EQ(nested.CssMatches[0]->Html, "<div class=a>1<div class=a>2</div>3</div>");
    nested.MarkElementsByClass("a", tcDiv, tcDivClose);
    std::string visible;
    for (std::int32_t i = 0; i < nested.GetCount(); ++i) {
        if (!nested.GetElement(i)->Hidden) visible += nested.GetElement(i)->GetTagText();
    }
    EXPECT_EQ(visible, "</div><p>4</p>");
}

TEST(RandomTextInputTest, EncodingAndCase) {
    std::mt19937 rng = Rng(7001);
    const std::vector<std::string> seeds = {
        "\xEF\xBB\xBFUTF-8 text \xC3\xA9\xE2\x82\xAC",
        "\xFE\xFF\0a\0b\xD8\x3D\xDE\x00"s,
        "\xFF\xFE" "a\0b\0\x3D\xD8\x00\xDE"s,
        "\0\0\xFE\xFF\0\0\0a"s,
        "\xFF\xFE\0\0a\0\0\0"s,
        "caf\xE9 \x80\x9F plain 1252",
        "\xC3\x89T\xC3\x89 \xC4\xB0 \xE1\xBA\x9E \xF0\x90\x90\x80",
    };
    for (int i = 0; i < 5000; ++i) {
        const std::string s = (i % 2 == 0) ? RandomBytes(rng, 40) : MutatedSeed(rng, seeds);
        (void)DetectBom(s);
        (void)IsAsciiText(s);
        (void)IsValidUtf8(s);
        (void)IsUtf8Text(s);
        (void)HasUtf16Bom(s);
        std::string stripped = s;
        StripBom(stripped);
        EXPECT_LE(stripped.size(), s.size());
        // IsValidUtf8 does not take plain ASCII for UTF-8.
        const std::string utf8 = AnyTextToUtf8(s);
        EXPECT_TRUE(IsAsciiText(utf8) || IsValidUtf8(utf8)) << s;
        const std::string fromCp1252 = Windows1252ToUtf8(s);
        EXPECT_TRUE(IsAsciiText(fromCp1252) || IsValidUtf8(fromCp1252)) << s;
        EXPECT_EQ(LowerCaseUtf8(s).size(), s.size());
        EXPECT_EQ(UpperCaseUtf8(s).size(), s.size());
        EXPECT_EQ(AsciiLowerCase(s).size(), s.size());
        EXPECT_EQ(AsciiUpperCase(s).size(), s.size());
        if (IsPlainAscii(s)) {
            EXPECT_EQ(LowerCaseUtf8(s), AsciiLowerCase(s));
        }
        std::u16string wide(s.begin(), s.end());
        EXPECT_EQ(LowerCaseWide(wide).size(), wide.size());
    }
}

TEST(RandomTextInputTest, StringRoutines) {
    std::mt19937 rng = Rng(8001);
    const std::vector<std::string> seeds = {"ABC abc \xC3\x89\xC3\xA9 abc", "\xC3\xC3\xA9\xFF\xE2\x82",
                                            "a\r\nb\rc\nd\r", "  \"quoted\"  ", "12ab34"};
    for (int i = 0; i < 4000; ++i) {
        const std::string s = (i % 2 == 0) ? RandomBytes(rng, 40) : MutatedSeed(rng, seeds);
        const std::string old = (i % 3 == 0) ? RandomBytes(rng, 3) : MutatedSeed(rng, seeds).substr(0, 4);
        const std::string replaced = StrReplaceAll(s, old, "<>", true);
        (void)StrReplaceAll(s, old, "", false);
        (void)StrReplaceAll(s, "", "x", true);
        (void)StrReplaceAllCore(s, old, old, true);
        if (!old.empty() && s.find(old) == std::string::npos &&
            LowerCaseUtf8(s).find(LowerCaseUtf8(old)) == std::string::npos) {
            EXPECT_EQ(replaced, s);
        }
        const int n = static_cast<int>(RandomIn(rng, 0, 60)) - 10;
        EXPECT_LE(StrLeft(s, n).size(), s.size());
        EXPECT_LE(StrRight(s, n).size(), s.size());
        std::string filled = s;
        FillCharsAt(filled, '*', n, static_cast<int>(RandomIn(rng, 0, 60)) - 10);
        EXPECT_EQ(filled.size(), s.size());
        (void)RemoveTabsAndBreaks(s);
        (void)CollapseSpaces(s);
        (void)CollapseWhitespace(s);
        (void)TrimText(s);
        (void)SplitTextLines(s);
        (void)LineBreaksToCrLf(s);
        (void)CrLfToCr(s);
        (void)StripQuotes(s);
        (void)KeepDigits(s);
        (void)DigitsToIntDef(s, 7);
        (void)DigitsToInt(s);
        (void)Base64DecodeStr(s);
        (void)HexRgbToColor(s);
        std::string fields = s;
        std::string field;
        for (int guard = 0; NextField(fields, field) && guard < 100; ++guard) {
        }
        std::string lines = s;
        std::string line;
        for (int guard = 0; NextLine(lines, line) && guard < 100; ++guard) {
        }
        (void)CountStr(s, old);
        (void)CountChar(s, 'a');
        ExpectPositionInside(PosFrom(old, s, n), s.size(), s);
        ExpectPositionInside(LastPos(old, s), s.size(), s);
        ExpectPositionInside(PosText(old, s), s.size(), s);
        (void)ContainsText(s, old);
        (void)IsBlank(s);
    }
    (void)DigitsToIntDef(Repeat("9", 100), 1);
    (void)DigitsToInt("-" + Repeat("9", 100));
    (void)RepeatStr("ab", -1);
}

TEST(RandomTextInputTest, Crc32Codecs) {
    std::mt19937 rng = Rng(9001);
    for (int i = 0; i < 3000; ++i) {
        const std::string s = RandomBytes(rng, 48);
        EXPECT_EQ(Crc32OfText(s), Crc32Buf(s.data(), static_cast<std::uint32_t>(s.size())));
        (void)Crc32Text(s);
        (void)DecodeCrcBase64(s);
        (void)DecodeCheckedValue(s);
        (void)SmallTextHash(s);
        (void)SmallTextHashStr(s);
        (void)HexPairsToStr(s);
        const std::string hex = RandomFrom(rng, "0123456789abcdefABCDEFxg-", 12);
        (void)HexPairsToStr(hex);
        try {
            (void)HexStrToInt(hex);
        } catch (const std::invalid_argument&) {
        }
        // A tagged value built from a valid one, then damaged.
        const std::string tagged = Mutate(rng, Crc32Text(s) + s);
        (void)DecodeCrcBase64(tagged);
        (void)DecodeCheckedValue(tagged);
    }
    try {
        (void)HexStrToInt(Repeat("F", 40));
    } catch (const std::invalid_argument&) {
    }
}

TEST(RandomIniInputTest, LoadRandomFiles) {
    TempDir dir;
    std::mt19937 rng = Rng(10001);
    const std::vector<std::string> seeds = {
        "[Section]\r\nKey=Value\r\nNumber=42\r\nFlag=1\r\n\r\n[Other]\r\nx=a\\92b\\10c\\13\r\n",
        "\xEF\xBB\xBF[S]\nk=v\n[S]\nk=w\n=nokey\nnovalue\n[\n]\n",
        "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0"s,
        "key=\\\nk2=\\9\nk3=\\92\\1\nk4=-2147483649\nk5= +12 \n",
    };
    const std::vector<std::string> tokens = {"[", "]", "=", "\r\n", "\n", "\\", "\\92", "\\10",
                                             "Key", "Section"};
    for (int i = 0; i < 300; ++i) {
        const std::string bytes = (i % 3 == 0) ? RandomBytes(rng, 200) : MutatedSeed(rng, seeds, tokens);
        const std::string file = dir.File("random" + std::to_string(i % 4) + ".ini");
        WriteFileBytes(file, bytes);
        {
            TMySimpleIni ini("Section");
            ini.LoadFromFile(file);
            (void)ini.ReadString("Key", "d");
            (void)ini.ReadInteger("Number", 5);
            (void)ini.ReadInteger("k4", 5);
            ini.WriteString("Key", "new\r\nvalue\\");
            EXPECT_EQ(ini.ReadString("Key", ""), "new\r\nvalue\\");
            (void)ini.GetText();
        }
        {
            TMyIniFile ini(file);
            (void)ini.ReadString("Section", "Key", "d");
            (void)ini.ReadInteger("S", "k", 3);
            (void)ini.ReadBool("Section", "Flag", false);
            (void)ini.ReadRaw("Other", "x");
            (void)ini.FindSection("");
            (void)ini.FindKey("", "");
            if (i % 2 == 0) {
                ini.WriteString("Section", "Key", "v");
                ini.WriteInteger("Other", "n", -5);
                EXPECT_EQ(ini.ReadInteger("Other", "n", 0), -5);
                ini.EraseSection("S");
            }
            (void)ini.GetText();
        }
        (void)SimpleIniReadString(file, "Key", "d");
        (void)IniReadString(file, "Section", "Key", "d");
        (void)IniReadBool(file, "Section", "Flag", false);
    }
    for (int i = 0; i < 2000; ++i) {
        const std::string value = RandomBytes(rng, 30);
        EXPECT_EQ(IniUnescape(IniEscape(value)), value);
        (void)IniUnescape(RandomFrom(rng, "\\0123456789x", 12));
        std::int32_t number = 0;
        (void)ParseInt32(RandomFrom(rng, " +-0123456789", 14), number);
    }
    std::int32_t number = 0;
    EXPECT_FALSE(ParseInt32("2147483648", number));
    EXPECT_FALSE(ParseInt32("-2147483649", number));
    EXPECT_FALSE(ParseInt32(Repeat("9", 50), number));
}
