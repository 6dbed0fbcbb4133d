// The viewer with pictures on: a page given an existing base folder fetches
// its pictures through the shared cache, repaints when they arrive, and the
// top line continues a large picture scrolled half out of view.

#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include "support/http_test_server.h"
#include "support/image_checks.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "web_view_lite_support.h"
#include "wv_image_fixture.h"

namespace {

using bvtest::THttpScript;

// The panel's rectangle of the first visible image block, large or not.
QRect ImageBlock(TInnerPanel* panel, bool large) {
    // Walks the visible rows from the top and returns a strip one line high. For a large picture,
    // which spans several rows, that is its topmost visible row. Block positions are page
    // coordinates, so the horizontal scroll is subtracted. Without a match the rectangle is empty
    // and isValid() is false.
    const TWVPars& visible = panel->VisibleLayout();
    for (int i = 0; i < visible.LineCount(); ++i)
        for (const TWVBlock& b : visible.GetLine(i)->Blocks)
            if (b.IsImage && b.LargeImage == large)
                return {b.X - panel->ScrollX(), i * panel->LineHeight() + panel->TopMargin(), b.Width,
                        panel->LineHeight()};
    return {};
}

class ViewerImages : public bvtest::ImageCacheFixture {
protected:
    // Created with the fixture object, so the folder exists before a page is loaded and is removed
    // after each test.
    QTemporaryDir base;
};

TEST_F(ViewerImages, AFixturePageShowsItsPicturesAndRepaintsAsTheyArrive) {
    bvtest::THttpTestServer server;
    // The top half of this picture is red, which the wait below relies on.
    server.Answer("/large.png", THttpScript::Response(200, {"Content-Type: image/png"},
                                                      bvtest::ImageFile(bvtest::RedOverBlue(300, 150), "PNG")));
    server.Answer("/icon.jpg",
                  THttpScript::Response(200, {"Content-Type: image/jpeg"},
                                        bvtest::ImageFile(bvtest::SolidImage(32, 32, QColor(0, 160, 0)), "JPG")));
    // Arrives with status 200 and an image type, but the body cannot be decoded. This is a
    // different failure from /missing.png, for which the server has no answer set.
    server.Answer("/broken.png", THttpScript::Response(200, {"Content-Type: image/png"}, "no picture here"));
    // A relative source is read from the base folder.
    bvtest::WriteFileBytes(base.path().toStdString() + "/local.png",
                           bvtest::ImageFile(bvtest::SolidImage(40, 40, QColor(250, 200, 0)), "PNG"));
    // The page names six pictures: large, icon, broken, inline, missing and local. All but the
    // inline one get a cache entry, which gives the count of 5 checked below.
    const std::string html = "<h3>Pictures</h3><p>A large picture:</p><img src=\"" + server.Url("/large.png") +
                             "\" width=\"300\" height=\"150\"><p>An icon <img src=\"" + server.Url("/icon.jpg") +
                             "\" width=\"16\" height=\"16\"> in a line, a broken one <img src=\"" +
                             server.Url("/broken.png") + "\" width=\"16\" height=\"16\">, an inline one " +
                             "<img src=\"data:image/png;base64,iVBORw0KGgo=\" width=\"16\" height=\"16\">, a " +
                             "missing one <img src=\"" + server.Url("/missing.png") +
                             "\" width=\"16\" height=\"16\"> and a local one <img src=\"local.png\" width=\"16\" " +
                             "height=\"16\">.</p><p>More text below the pictures.</p>";
    bvtest::ViewerWindow w(700, 300);
    w.viewer->SetShowImagesRequest(true);
    w.viewer->LoadHtml(html, "", base.path().toStdString());
    // SetShowImagesRequest is just a request; this confirms that the viewer granted it for the
    // given base folder.
    ASSERT_TRUE(w.viewer->ShowImages());
    w.Paint();

    // The first paint starts the downloads; each arrival repaints the page.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again on each try, because the layout can change between two paints.
            const QRect large = ImageBlock(w.inner, true);
            // The validity test comes first, as there may be no block to sample yet. The point 5
            // pixels into the picture lies in its red half.
            return large.isValid() &&
                   w.inner->grab().toImage().pixelColor(large.topLeft() + QPoint(5, 5)) == QColor(Qt::red);
        },
        5000));
    // The large picture alone ended the wait above; the small ones may still be on their way.
    ASSERT_TRUE(bvtest::WaitForDownloads());
    QApplication::processEvents();
    w.inner->repaint();
    const QImage shot = w.window.grab().toImage();
    bvtest::SaveScreenshot(shot, "fixture_page");
    const QImage panel = w.inner->grab().toImage();
    EXPECT_EQ(Cache().Count(), 5) << "no download for the inline picture";
    // The icon is the first small picture in the text, so it is the one found here.
    const QRect icon = ImageBlock(w.inner, false);
    // Three quarters of the area, not all of it, leaves room for scaling from 32 to 16 pixels and
    // for JPEG colour loss.
    EXPECT_GT(bvtest::CountColour(panel, icon, QColor(0, 160, 0)), icon.width() * icon.height() * 3 / 4);
    EXPECT_GT(bvtest::CountColour(panel, panel.rect(), QColor(215, 30, 30)), 3) << "the placeholder's octagon";
    // Counted over the whole panel, since ImageBlock finds the first small picture and the local
    // one is the last.
    EXPECT_GT(bvtest::CountColour(panel, panel.rect(), QColor(250, 200, 0)), icon.width() * icon.height() * 3 / 4)
        << "the local picture";
}

TEST_F(ViewerImages, TheTopLineContinuesALargePictureScrolledHalfOut) {
    bvtest::WriteFileBytes(base.path().toStdString() + "/two.png",
                           bvtest::ImageFile(bvtest::RedOverBlue(200, 100), "PNG"));
    std::string html = "<p>Top</p><img src=\"two.png\" width=\"200\" height=\"100\">";
    // Makes the page much longer than the window, so that a row of the picture can be scrolled to
    // the very top.
    for (int i = 0; i < 40; ++i) html += "<p>line " + std::to_string(i) + "</p>";
    bvtest::ViewerWindow w(400, 200);
    w.viewer->SetShowImagesRequest(true);
    w.viewer->LoadHtml(html, "", base.path().toStdString());
    w.Paint();
    // The count is tested first so that Item(0) exists when its data is read.
    ASSERT_TRUE(QTest::qWaitFor([] { return ImageCache->Count() == 1 && !ImageCache->Item(0)->Data.empty(); }, 5000));
    ASSERT_TRUE(bvtest::WaitForDownloads());

    // Scroll until the top visible line is row 4 of the picture's area.
    const TWVPars& page = w.inner->PageLayout();
    int row4 = -1;
    for (int i = 0; i < page.LineCount(); ++i)
        if (page.GetLine(i)->ImageRow == 4) row4 = i;
    // Still -1 if no line carries that row, and scrolling to it would make no sense.
    ASSERT_GE(row4, 0);
    w.inner->ScrollToLine(row4);
    w.Paint();
    // Scrolling could stop short on a page that is too small, and the rows checked below would
    // then be other ones.
    ASSERT_EQ(w.inner->TopLine(), row4);
    const QImage panel = w.inner->grab().toImage();
    bvtest::SaveScreenshot(panel, "scrolled_to_row_4");
    const int h = w.inner->LineHeight();
    const int top = w.inner->TopMargin();
    // The picture's left edge: the line's box level in space widths, less the horizontal scroll.
    const int x = page.GetLine(row4)->BoxLevel * w.inner->SpaceWidth() - w.inner->ScrollX();
    // Rows 4 to 6 of a picture six lines high: its lower half, all blue.
    EXPECT_EQ(bvtest::CountColour(panel, QRect(x + 2, top, 40, 3 * h), Qt::blue), 40 * 3 * h);
    // Red would mean that the picture was started afresh at the top line instead of being
    // continued.
    EXPECT_EQ(bvtest::CountColour(panel, QRect(x + 2, top, 40, 3 * h), Qt::red), 0);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Comes after the QApplication, which Qt's font handling needs, and before any viewer measures
    // its text.
    bvtest::UseViewerTestFont();
    bvtest::InitHttpTestProcess();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
