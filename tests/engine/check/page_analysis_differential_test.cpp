// The page analysis looks only at title tags and at places where a meta
// refresh can be; the reference (reference_page_analysis.cpp) reads the whole
// page as the analysis always did. Both must give the same findings on
// thousands of generated pages: titles of every pattern family written with
// blanks, line breaks, colons and mixed case, attributes on title tags,
// several titles, NOFRAMES sections, refreshes in and out of comments,
// scripts and noscript blocks, words split by removed blocks, and random
// mutations of all of these.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check/result_classification.h"
#include "engine/engine_test_env.h"
#include "engine/http/meta_refresh.h"
#include "reference_page_analysis.h"

namespace {

// Every title pattern of the analysis, as the work text spells it.
const std::vector<std::string_view> kTitlePatterns = bvref::TitlePatterns();

// The check URL and the final URL of a comparison are both drawn from this list. It mixes paths
// with and without a file name, a bare host, a port, capitals in the host, and the digits 404 in a
// file name and in a query, so a reading that mixes up address and page text has a chance to show.
const std::vector<std::string> kPageUrls = {
    "http://site.test/dir/page.html",
    "http://site.test/dir/",
    "https://Site.Test:8443/a/b/404.html",
    "http://site.test/errors/page404.htm?from=x",
    "http://site.test",
    "http://www.site.test/dir/sub/index.php?a=404.x",
};

// These cover relative, root-relative, parent, scheme-relative, fragment-only, query-only and
// empty targets, plus the page's own host in capitals or with another port. The raw UTF-8 host is
// written as two adjacent literals because a hex escape takes every hex digit that follows:
// joined, the "c" of "cher" would become part of the escape.
const std::vector<std::string> kRefreshTargets = {
    "page2.html",
    "/dir/page2.html",
    "/",
    "../other/x.html",
    "sub/p.html",
    "http://elsewhere.test/",
    "HTTP://SITE.TEST/DIR/x.html",
    "http://site.test:8080/dir/",
    "#top",
    "",
    "?q=1",
    "//site.test/dir/y.html",
    "http://site.test/dir/z.html#a",
    "caf&eacute;.html",
    "http://b\xc3\xbc"
    "cher.test/",
};

// Pieces that random mutations insert: the bytes that the analysis and the
// removal of scripts and comments react to.
const std::vector<std::string> kSnippets = {
    "<",
    ">",
    "/",
    "!",
    "-",
    "=",
    "\"",
    "'",
    " ",
    "\t",
    "\n",
    "\r",
    ":",
    "\b",
    "<!--",
    "-->",
    "<!",
    "<script>",
    "</script>",
    "< script>",
    "<noscript>",
    "</noscript>",
    "<style>",
    "</style>",
    "<title>",
    "</title>",
    "<TITLE>",
    "< / Title >",
    "404",
    "Not Found",
    "refresh",
    "REFRESH",
    "re\tfresh",
    "ref",
    "resh",
    "<meta http-equiv=",
    "<META HTTP-EQUIV=refresh CONTENT=\"0;url=/x\">",
    "content=\"1; url=/y\"",
    "<noframes>",
    "</NOFRAMES>",
    "<base href=\"http://other.test/x/\">",
    "<html>",
    "<body>",
    "/>",
    "<![endif]-->",
    "<!--[if IE]>",
    "<[endif] -->",
    "</ ",
    "http-equiv",
    "url=",
};

// Builds pages from one random sequence, so a failing run can be repeated from its seed. Each draw
// moves the sequence on: adding, dropping or reordering one changes every later page, and with it
// the counts the test demands. Some expressions make two drawing calls whose order C++ leaves
// open, so another compiler may produce other pages from the same seed.
class TGenerator {
public:
    explicit TGenerator(std::uint32_t seed) : random_(seed) {}

    // The result lies in 0 to n-1. For n of 0 it is 0 and no number is drawn, so the sequence does
    // not advance.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : random_() % n; }
    // True once in n draws on average. Both 1 and 0 give true each time.
    bool OneIn(std::size_t n) { return Below(n) == 0; }
    // The list must not be empty, since index 0 would then be read past its end. The reference
    // points into the caller's list and lives only as long as that list does.
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

    // The text in random letter case with gaps (which the work text leaves
    // out) between its characters now and then.
    std::string Spell(std::string_view work, int gapOneIn = 5) {
        // The colon is a gap like the blanks, so "404" may come out as "4:0 4" and should still be
        // read as "404".
        static const std::vector<std::string> gaps = {" ", "\t", "\r\n", "\n", ":", "  ", " : "};
        std::string out;
        for (char c : work) {
            out += RandomCase(c);
            // A gap follows a character, so the text never starts with one but may end with one. A
            // smaller gapOneIn means more gaps: 2 puts one after about every second character, 20
            // after about every twentieth.
            if (OneIn(static_cast<std::size_t>(gapOneIn))) out += Pick(gaps);
        }
        return out;
    }

    // The set must not be empty, for the same reason as in Pick.
    char PickByte(std::string_view bytes) { return bytes[Below(bytes.size())]; }

    // Only ASCII letters change, each with an even chance, by the distance of 32 between the cases
    // ('A' is 65, 'a' is 97). For other bytes the range test fails first, so they cost no draw and
    // UTF-8 sequences stay whole.
    char RandomCase(char c) {
        if (c >= 'A' && c <= 'Z' && OneIn(2)) return static_cast<char>(c + 32);
        if (c >= 'a' && c <= 'z' && OneIn(2)) return static_cast<char>(c - 32);
        return c;
    }

    // Gives one to four pieces joined by blanks. Several pieces are decoys: "refresh" in prose and
    // in code tags, "404" and "not found" outside a title, and small tags that put angle brackets
    // into a title.
    std::string Words() {
        static const std::vector<std::string> words = {"Home",
                                                       "the",
                                                       "page",
                                                       "Error",
                                                       "not",
                                                       "found",
                                                       "Python",
                                                       "docs",
                                                       "404",
                                                       "file",
                                                       "Datei",
                                                       "nicht",
                                                       "gefunden",
                                                       "to refresh the page",
                                                       "<code>refresh</code>",
                                                       "refresh()",
                                                       "Forbidden",
                                                       "&amp;",
                                                       "title",
                                                       "<b>x</b>",
                                                       "URL",
                                                       "http://site.test/"};
        std::string out;
        const std::size_t n = 1 + Below(4);
        for (std::size_t k = 0; k < n; ++k) {
            if (k > 0) out += ' ';
            out += Pick(words);
        }
        return out;
    }

    // The default takes four of the eight draws and gives a mostly plain tag. The others add
    // attributes, blanks inside the brackets, or gaps so frequent that the tag name itself is
    // broken up.
    std::string OpenTitleTag() {
        switch (Below(8)) {
            case 0:
                return "<title lang=\"en\">";
            case 1:
                return "<TITLE\nclass=x>";
            case 2:
                return "< title >";
            case 3:
                return Spell("<TITLE>", 2);
            default:
                return Spell("<TITLE>", 20);
        }
    }

    // With an empty result the title runs on into whatever block comes next, so later text and
    // tags may count as part of it.
    std::string CloseTitleTag() {
        switch (Below(6)) {
            case 0:
                return "</ title>";
            case 1:
                return "</TITLE >";
            case 2:
                return Spell("</TITLE>", 2);
            case 3:
                return "";  // never closed
            default:
                return Spell("</TITLE>", 20);
        }
    }

    // A title tag that matches a pattern, or nearly does.
    std::string Title() {
        std::string pattern(Pick(kTitlePatterns));
        // The change may hit the tag itself. If "<TITLE>404" loses its first T it becomes
        // "<ITLE>404", no longer starts with the title tag, and is then written out by a later
        // branch. The replacement byte can also equal the old one, which leaves the pattern
        // intact.
        if (OneIn(4) && pattern.size() > 8) {
            // A near miss: one character changed or dropped.
            const std::size_t at = Below(pattern.size());
            if (OneIn(2))
                pattern.erase(at, 1);
            else
                pattern[at] = PickByte("X-0<>/E");
        }
        std::string out;
        // A pattern tied to the start of a title: the 7 characters of the tag are cut off and
        // written separately, so that the tag can carry attributes, and extra words may only
        // follow. A pattern that also holds its closing tag lands here too and gets a second one.
        if (pattern.starts_with("<TITLE>")) {
            out = OneIn(4) ? OpenTitleTag() : Spell("<TITLE>");
            out += Spell(pattern.substr(7));
            if (OneIn(2)) out += " " + Words();
            out += CloseTitleTag();
        } else if (pattern.ends_with("</TITLE>")) {
            // A pattern tied to the end of a title: extra words may only come before it, and the 8
            // characters of the closing tag are cut off and spelled anew directly after the text.
            out = OpenTitleTag();
            if (OneIn(2)) out += Words() + " ";
            out += Spell(pattern.substr(0, pattern.size() - 8)) + Spell("</TITLE>");
        } else {
            // A pattern with neither tag is written bare, with no title put around it.
            out = Spell(pattern);
        }
        return out;
    }

    // Each of the 21 forms is equally likely; the default is reached only by 13. Apart from the
    // plain spellings they split the word by a removed block, put such a block before or after it,
    // place blanks or control bytes in or around it, or give a value that is no refresh at all.
    std::string HttpEquivValue() {
        switch (Below(21)) {
            case 19:
                return " \r\nrefresh";
            case 20:
                return "<script>x</script> refresh";
            case 14:
                return "<!-- -->refresh";
            case 15:
                return "\"<script></script>refresh\"";
            case 16:
                return "refresh<!-- x -->";
            case 17:
                return "\"refresh<noscript>x</noscript>\"";
            case 18:
                return "\"refre\n<noscript>x</noscript>sh\"";
            case 0:
                return "\"content-type\"";
            case 1:
                return "refresh";
            case 2:
                return "'Refresh'";
            case 3:
                return "\"re\tfre\r\nsh\"";
            case 4:
                return "\"ref<!-- x -->resh\"";
            case 5:
                return "ref<!---->resh";
            case 6:
                return "\"ref\bresh\"";
            case 7:
                return "\"refresh \"";
            case 8:
                return "\" refresh\"";
            case 9:
                return "\"\nREFRESH\n\"";
            case 10:
                return "\"refre<script>x</script>sh\"";
            case 11:
                // By the rules of HTML this value runs on to the next double quote, so it can
                // swallow the start of a content attribute that follows.
                return "\"refresh";  // no closing quote
            case 12:
                return "\"refreshx\"";
            default:
                return "\"refresh\"";
        }
    }

    // The content is a bare delay, or a delay and a target in single quotes, double quotes or
    // none, with or without blanks around the equals sign. The two attributes come in either
    // order, content first in one of three.
    std::string Meta() {
        const std::string target = Pick(kRefreshTargets);
        std::string content;
        switch (Below(6)) {
            case 0:
                content = "\"30\"";
                break;
            case 1:
                content = "'5;URL=" + target + "'";
                break;
            case 2:
                content = "\"0; url = " + target + "\"";
                break;
            case 3:
                // An empty target becomes "x" here, so that the unquoted form has something after
                // the equals sign.
                content = "0;url=" + (target.empty() ? std::string("x") : target);
                break;
            default:
                content = "\"" + std::to_string(Below(10)) + "; url=" + target + "\"";
                break;
        }
        // With a gap after one character in forty on average, roughly one in five of these
        // ten-letter names is broken up; most differ only in letter case.
        const std::string equiv = Spell("http-equiv", 40) + "=" + HttpEquivValue();
        const std::string tag = OneIn(5) ? Spell("<meta", 30) : "<meta";
        if (OneIn(3)) return tag + " content=" + content + " " + equiv + ">";
        return tag + " " + equiv + " content=" + content + (OneIn(4) ? " />" : ">");
    }

    // A meta refresh, alone or inside a block that may hide it.
    std::string Refresh() {
        // Drawn before the wrapper is chosen. Three of the ten draws leave the tag unwrapped.
        const std::string meta = Meta();
        switch (Below(10)) {
            case 0:
                return "<!-- " + meta + " -->";
            case 1:
                return "<script>document.write('" + meta + "');</script>";
            case 2:
                return "<noscript>" + meta + "</noscript>";
            case 3:
                return "<!--[if IE]>" + meta + "<![endif]-->";
            case 4:
                return "<noframes>" + meta + "</noframes>";
            case 5:
                return "<style>" + meta + "</style>";
            case 6:
                // In HTML a slash does not close a script tag, so the meta behind it counts as
                // script text until a closing tag turns up.
                return "<script src=x.js/>" + meta;
            default:
                return meta;
        }
    }

    // Titles take three and refreshes two of the fourteen draws, because these are what the
    // analysis looks for; the rest is what may surround or disturb them.
    std::string Block() {
        switch (Below(14)) {
            case 0:
            case 1:
            case 2:
                return Title();
            case 3:
            case 4:
                return Refresh();
            case 5:
                return "<p>" + Words() + "</p>\n";
            case 6:
                // A title inside a script string, followed by a lone "<" that opens no tag.
                return "<script>var t = '<title>404</title>'; if (a < b) x();</script>\n";
            case 7:
                return "<!-- " + Words() + " -->";
            case 8:
                // Only one half of the pair is written, so sections may stay open, close without
                // having opened, or pair up across other blocks.
                return OneIn(2) ? "<noframes>" : "</NoFrames>";
            case 9:
                // A title tag that belongs to a drawing and not to the document.
                return "<svg><title>" + Words() + "</title></svg>";
            case 10:
                return "<base href=\"http://other.test/base/index.html\">";
            case 11:
                return "<a href=\"/x\">" + Words() + "</a>";
            case 12:
                return "\n<noscript>" + Words() + "</noscript>\n";
            default:
                return Words();
        }
    }

    std::string Page() {
        // Some openings have no html tag, one has a tag without its bracket and one starts with a
        // byte order mark, so the start of a page is not always a proper one.
        static const std::vector<std::string> openings = {
            "<!DOCTYPE html>\n<html>\n<head>",
            "<HTML lang=en><HEAD>",
            "<html><head>\n",
            "<body>",
            "<!-- no marker -->",
            "<html no bracket",
            "\xef\xbb\xbf<html>",
        };
        std::string page = Pick(openings);
        const std::size_t blocks = 1 + Below(8);
        for (std::size_t k = 0; k < blocks; ++k) page += Block();
        if (OneIn(2)) page += "</head><body>" + Words() + "</body></html>";
        return page;
    }

    // Makes one to four edits in place. The caller passes the same page again, so damage builds up
    // from one call to the next.
    void Mutate(std::string& page) {
        const std::size_t edits = 1 + Below(4);
        for (std::size_t k = 0; k < edits; ++k) {
            // The position may equal the page's length: an insertion there appends and an erasure
            // there removes nothing. The added 1 also makes an empty page work.
            const std::size_t at = Below(page.size() + 1);
            switch (Below(5)) {
                case 0:
                    page.insert(at, Pick(kSnippets));
                    break;
                case 1:
                    page.erase(at, 1 + Below(10));
                    break;
                case 2:
                    for (std::size_t i = at; i < page.size() && i < at + 12; ++i) page[i] = RandomCase(page[i]);
                    break;
                case 3:
                    // Doubles up to 20 bytes: the copy goes in directly before the original. At
                    // the very end there is nothing to copy.
                    if (at < page.size()) page.insert(at, page.substr(at, 1 + Below(20)));
                    break;
                default:
                    // Without the test, a position at the end would overwrite the string's
                    // terminator, which C++ forbids for any other value.
                    if (at < page.size()) page[at] = PickByte("<>/!-=\"' \t\n\r:\bfrestiTL");
                    break;
            }
        }
    }

private:
    std::mt19937 random_;
};

// Makes a page readable in a failure report: a tab becomes \x09. The backslash is escaped as well,
// so an escape in the output cannot be confused with page text.
std::string Visible(std::string_view s) {
    std::string out;
    // Unsigned, so that a byte such as 0xc3 prints as two digits and is not extended to a negative
    // number.
    for (unsigned char c : s) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// GoogleTest creates a new fixture object for each test, so the counters start at zero and cover
// that test alone.
class PageAnalysisDifferentialTest : public ::testing::Test {
protected:
    // Compares every entry point on one page; false (and a report of the
    // first few) on a difference.
    bool Agree(const std::string& page, TGenerator& g) {
        const std::string& checkUrl = g.Pick(kPageUrls);
        // Equal URLs in at least half of the comparisons; the second draw may also hit the same
        // one.
        const std::string& finalUrl = g.OneIn(2) ? checkUrl : g.Pick(kPageUrls);
        // In one of four comparisons the text already holds something, which shows whether both
        // sides treat earlier content alike.
        const std::string start = g.OneIn(4) ? "earlier" : "";

        std::string text = start;
        AnalyzePageContent(page, checkUrl, finalUrl, text);
        std::string expected = start;
        bvref::AnalyzePageContent(page, checkUrl, finalUrl, expected);

        const bool redirect = DetectHtmlRedirect(page, checkUrl);
        const bool expectedRedirect = bvref::DetectHtmlRedirect(page, checkUrl);

        // The two start values differ on purpose: if neither function wrote a delay, -1 against -2
        // would be reported as a difference.
        std::int32_t delay = -1;
        std::int32_t expectedDelay = -2;
        const std::string target = GetMetaRefreshUrl(page, checkUrl, delay);
        const std::string expectedTarget = bvref::GetMetaRefreshUrl(page, checkUrl, expectedDelay);
        // A page that cannot hold a refresh must indeed have none.
        const bool mayHold = MayHoldMetaRefresh(page);

        // The tallies use the reference's results, so they describe the generated pages even when
        // the analysis itself is wrong.
        ++findings_[expected.empty() ? std::string("nothing") : expected];
        if (expectedRedirect) ++redirects_;
        if (!expectedTarget.empty()) ++targets_;

        // The quick test is held to one direction only: it may say yes to a page without a
        // refresh, but a no for a page where the reference finds a target is a difference.
        const bool same = text == expected && redirect == expectedRedirect && target == expectedTarget &&
                          delay == expectedDelay && (mayHold || expectedTarget.empty());
        // The increment runs only for a difference. All are counted, but only the first five are
        // printed, so one broken rule does not flood the log.
        if (!same && ++differences_ <= 5) {
            ADD_FAILURE() << "page: " << Visible(page) << "\ncheck URL: " << checkUrl << "\nfinal URL: " << finalUrl
                          << "\nanalysis: \"" << text << "\" expected \"" << expected << "\""
                          << "\nredirect: " << redirect << " expected " << expectedRedirect << "\nrefresh: \"" << target
                          << "\" (" << delay << ") expected \"" << expectedTarget << "\" (" << expectedDelay
                          << "), may hold one: " << mayHold;
        }
        return same;
    }

    bvtest::EngineTestEnv env_;
    std::map<std::string, int> findings_;
    int redirects_ = 0;
    int targets_ = 0;
    int differences_ = 0;
};

TEST_F(PageAnalysisDifferentialTest, GeneratedPagesAndMutationsAgreeWithTheWholePageReading) {
    TGenerator g(20240611);
    for (int n = 0; n < 6000; ++n) {
        std::string page = g.Page();
        Agree(page, g);
        // Each page is compared four times, once as built and after each of three rounds of edits,
        // which makes 24000 comparisons in all.
        for (int m = 0; m < 3; ++m) {
            g.Mutate(page);
            Agree(page, g);
        }
    }
    // Agree's return value is ignored in the loop, so this also accounts for the differences that
    // were not printed.
    EXPECT_EQ(differences_, 0);

    // The pages reach every finding, so that agreement means something.
    int titles[4] = {0, 0, 0, 0};
    const char* const names[4] = {"bad request", "authentication failure", "access forbidden",
                                  "file not found (document title)"};
    // A text is searched for each name, so one that holds two of them counts for both, and one
    // with earlier content in front still counts.
    for (const auto& [text, count] : findings_)
        for (int k = 0; k < 4; ++k)
            if (text.find(names[k]) != std::string::npos) titles[k] += count;
    // These lower limits guard the generator: if a change to it stopped producing some kind of
    // page, both sides would agree on nothing and the test would pass without testing.
    for (int k = 0; k < 4; ++k) EXPECT_GT(titles[k], 100) << names[k];
    EXPECT_GT(redirects_, 100);
    EXPECT_GT(targets_, 500);
    EXPECT_GT(findings_["nothing"], 1000);
}

// Hand-made pages at the edges of the quick scans: the refresh value joined
// from parts by removed blocks, gap bytes inside it, the bytes around it,
// and title tags at the very start and end of the page.
TEST_F(PageAnalysisDifferentialTest, EdgesOfTheQuickScansAgree) {
    // The rest of a meta tag, starting with a blank, so that each page below varies only what
    // stands around the http-equiv value.
    const std::string meta = " content=\"0;url=http://elsewhere.test/\">";
    const std::vector<std::string> pages = {
        "<html><meta http-equiv=ref<!-- -->resh" + meta,
        "<html><meta http-equiv=\"r<!---->e<!---->f<!---->r<!---->e<!---->s<!---->h\"" + meta,
        "<html><meta http-equiv=\"refres<script>x</script>h\"" + meta,
        "<html><meta http-equiv=\"refres\n<noscript>x</noscript>\nh\"" + meta,
        "<html><meta http-equiv=\"refres< script >x</script>h\"" + meta,
        "<html><meta http-equiv=\"refres<scripts>x</scripts>h\"" + meta,
        "<html><meta http-equiv=\"r\be\bf\br\be\bs\bh\"" + meta,
        "<html><meta http-equiv=<!-- -->refresh" + meta,
        "<html><meta http-equiv=\"<script></script>refresh<!-- -->\"" + meta,
        "<html><meta http-equiv=refresh<!-- -->" + meta,
        "<html><meta http-equiv=\"refresh<![endif]-->\"" + meta,
        "<html><meta http-equiv=\"refresh\"" + meta + "<noframes>x</noframes>",
        "<html><noframes><meta http-equiv=\"refresh\"" + meta + "</noframes>",
        "<html></noframes><meta http-equiv=\"refresh\"" + meta + "<noframes>",
        "<html><meta http-equiv=\"refresh",
        "<html><meta http-equiv=refresh",
        "<html><meta http-equiv=\"\trefresh\r\"" + meta,
        "<html><meta http-equiv=\"\b\brefresh\b\"" + meta,
        "<html><meta http-equiv=\"refresh<" + meta,
        "refresh<html>",
        "<title>404</title><html>",
        "<html>404</title>",
        "<html><title>404",
        "<html>< T i T l E >4:0:4",
        "<html><title><title>404</title>",
        "<html><title>URLNICHTGEFUNDEN</title>",
        "<html><title x>UrlNicht Gefunden</TITLE>",
        "<html>Object not found</title></title>",
        "<html></title>",
        "<html><",
        "<html><t",
        "<html></",
    };
    // The pages are fixed here; the generator only chooses the URLs and the starting text inside
    // Agree. Adding or moving a page therefore changes these choices for the pages after it.
    TGenerator g(7);
    for (const std::string& page : pages) EXPECT_TRUE(Agree(page, g)) << Visible(page);
}

// Pages made of what the quick scans stop at, over and over: each place is
// looked at a bounded number of times, so the analysis stays linear (the
// test's time limit catches a relapse).
TEST_F(PageAnalysisDifferentialTest, HostilePagesStayLinear) {
    // Each unit starts something it does not finish, or repeats a word or tag the scans stop at. A
    // scan that ran on to the end of the page from each of them would take quadratic time.
    const std::vector<std::string> units = {
        ">refresh ", "=refresh\b", "ref<!", "e\tf\tr", "<title>", "</title>", "< \t", "<\t/\tt", "<html>",
    };
    for (const std::string& unit : units) {
        // Grows the page to just over two million bytes, which for "<title>" is about 300,000
        // tags.
        std::string page = "<html>";
        while (page.size() < (1u << 21)) page += unit;
        std::string text;
        AnalyzePageContent(page, kPageUrls[0], kPageUrls[0], text);
        // No unit contains a meta tag, so a redirect must not be found however often "refresh"
        // appears. The text from the analysis is not checked, and the reference is not run on
        // these pages.
        EXPECT_EQ(DetectHtmlRedirect(page, kPageUrls[0]), false) << unit;
    }
}

}  // namespace
