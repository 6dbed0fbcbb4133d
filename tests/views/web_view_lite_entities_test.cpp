// Character references in the viewer's page text: numeric and named ones
// become their character wherever they stand in a run of text, also right
// before the tag that ends the run; what is no reference stays as written.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "support/screenshots.h"
#include "web_view_lite_support.h"

using bvtest::ViewerWindow;

namespace {

struct Case {
    std::string html;     // with references
    std::string written;  // the same page with the characters written out
    std::string shown;    // a line the page must show, list bullet included
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // A numeric reference at the end of a run, before a closing tag.
        {"<ul><li>x &#187;</li></ul>", "<ul><li>x \xC2\xBB</li></ul>", "\xE2\x80\xA2 x \xC2\xBB"},
        {"<li><a href=\"p\">Python</a> &#187;</li>", "<li><a href=\"p\">Python</a> \xC2\xBB</li>",
         "\xE2\x80\xA2 Python \xC2\xBB"},
        // A hexadecimal one that is the whole run.
        {"<p><b>&#x2014;</b></p>", "<p><b>\xE2\x80\x94</b></p>", "\xE2\x80\x94"},
        // At the start and the end of one run.
        {"<p>&#171;quoted&#187;</p>", "<p>\xC2\xABquoted\xC2\xBB</p>", "\xC2\xABquoted\xC2\xBB"},
        // A named one at a line start, and a markup one as the whole run.
        {"<p>&raquo; next</p>", "<p>\xC2\xBB next</p>", "\xC2\xBB next"},
        {"<p><i>&amp;</i></p>", "<p><i>&</i></p>", "&"},
        // Inside a link.
        {"<p><a href=\"q\">caf&eacute; &#8364;</a></p>", "<p><a href=\"q\">caf\xC3\xA9 \xE2\x82\xAC</a></p>",
         "caf\xC3\xA9 \xE2\x82\xAC"},
        // Inside a pre block, beside the markup references it always had.
        {"<pre>&laquo; &#xAB; &lt;a&gt; &#187;</pre>", "<pre>\xC2\xAB \xC2\xAB &lt;a&gt; \xC2\xBB</pre>",
         "\xC2\xAB \xC2\xAB <a> \xC2\xBB"},
        // No references: an unknown name, a bare "&" and references cut off
        // at the end of the run stay as written.
        {"<p>a &foo; b & c</p>", "<p>a &foo; b & c</p>", "a &foo; b & c"},
        {"<p><b>x &#</b></p>", "<p><b>x &#</b></p>", "x &#"},
        {"<p><b>y &#x</b></p>", "<p><b>y &#x</b></p>", "y &#x"},
    };
    return cases;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "[" + line + "]\n";
    return text;
}

TEST(WebViewLiteEntities, EachReferenceShowsItsCharacterWhereverItStands) {
    ViewerWindow w;
    for (const Case& c : Cases()) {
        w.Load("<html><body>" + c.html + "</body></html>");
        const std::vector<std::string> lines = bvtest::PageTextLines(w.viewer);
        const bool found = std::find(lines.begin(), lines.end(), c.shown) != lines.end();
        EXPECT_TRUE(found) << c.html << " shows\n" << Joined(lines);
    }
}

TEST(WebViewLiteEntities, APageOfReferencesLooksLikeThePageWrittenOut) {
    std::string html = "<html><body>";
    std::string written = html;
    for (const Case& c : Cases()) {
        html += c.html;
        written += c.written;
    }
    html += "</body></html>";
    written += "</body></html>";

    ViewerWindow w(420, 420);
    w.Load(written);
    const std::vector<std::string> writtenLines = bvtest::PageTextLines(w.viewer);
    const QImage expected = w.inner->grab().toImage();
    w.Load(html);
    EXPECT_EQ(bvtest::PageTextLines(w.viewer), writtenLines) << Joined(bvtest::PageTextLines(w.viewer));
    // The whole page is in view: the picture holds every case.
    EXPECT_FALSE(w.viewer->VertScrollBar()->Shown());
    const QImage shown = w.inner->grab().toImage();
    bvtest::SaveScreenshot(&w.window, "references");
    EXPECT_EQ(shown, expected);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bvtest::UseViewerTestFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
