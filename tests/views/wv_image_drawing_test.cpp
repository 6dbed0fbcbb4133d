// Painting the viewer's pictures: where an image element's picture comes
// from, when one is drawn or downloaded, how large pictures and icons are
// placed, the lower part of a large picture scrolled half out of view, and a
// page that paints again when its pictures arrive.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "foundation/canvas.h"
#include "support/http_test_server.h"
#include "support/image_checks.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "views/web_view_lite_pars.h"
#include "views/wv_image_cache.h"
#include "views/wv_image_drawing.h"
#include "web_view_lite_test_font.h"
#include "wv_image_fixture.h"

namespace {

using bvtest::ImageFile;
using bvtest::SolidImage;
using bvtest::THttpScript;

constexpr int kLineHeight = 16;

// A stand-in for the viewer's drawing surface: lays a page out once and
// paints its lines from the bottom one up, as the viewer does, with each
// image's picture right after its marker run and the continuation of a
// large picture on the top line; paints again on the arrival message.
class TImagePage : public QWidget {
public:
    TImagePage(const std::string& html, std::string baseFolder, int top = 0)
        : baseFolder_(std::move(baseFolder)), topLine_(top) {
        measure_.Font = Font();
        layout_.InitCharWidths();
        layout_.Layout(html, 400, true);
        lineHeight_ = measure_.TextHeight("Wg") + 4;
        resize(420, lineHeight_ * (layout_.LineCount() - topLine_) + 4);
    }
    int LineHeight() const { return lineHeight_; }
    const TWVPars& Layout() const { return layout_; }
    // The area of the page's first image block of that size class: its
    // width and one line.
    QRect ImageBlockAt(bool large) const {
        for (int i = topLine_; i < layout_.LineCount(); ++i)
            for (const TWVBlock& b : layout_.GetLine(i)->Blocks)
                if (b.IsImage && b.LargeImage == large)
                    return {b.X, (i - topLine_) * lineHeight_, b.Width, lineHeight_};
        return {-1, -1, 0, 0};
    }
    int Paints = 0;
    int Arrivals = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kWVImageDoneEvent) {
            ++Arrivals;
            update();
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        ++Paints;
        QPainter painter(this);
        TCanvas canvas(&painter, rect(), clWhite);
        canvas.Font = Font();
        for (int i = layout_.LineCount() - 1; i >= topLine_; --i) {
            const TWVLine& line = *layout_.GetLine(i);
            const int y = (i - topLine_) * lineHeight_;
            canvas.Brush.Color = clWhite;
            canvas.FillRect(Rect(0, y, width(), y + lineHeight_));
            for (const TWVBlock& b : line.Blocks) {
                canvas.Font.Color = b.FontColor;
                canvas.Brush.Color = b.BackColor;
                canvas.TextOut(b.X, y + 2, b.Text);
                const TMyHtmlElem* e = layout_.Parser().GetElement(b.ElementIndex);
                DrawWVImage(canvas, b, e ? std::string_view(e->GetTagText()) : std::string_view(), b.X, y, lineHeight_,
                            baseFolder_, true, this);
            }
            if (i == topLine_)
                DrawWVImageContinuation(canvas, line, y, lineHeight_, 4, 0, line.BoxLevel, baseFolder_, true);
        }
    }

private:
    static TFont Font() { return {"DejaVu Sans", 9, 0, clBlack}; }
    QImage device_ = bvtest::MeasuringDevice();
    TCanvas measure_ = TCanvas::Measuring(&device_);
    TWVPars layout_{&measure_};
    std::string baseFolder_;
    int topLine_ = 0;
    int lineHeight_ = 16;
};

class ImageDrawingTest : public bvtest::ImageCacheFixture {
protected:
    bvtest::TempDir dir;
    std::string base = dir.Path() + "/";
    bvtest::TArrivalCounter receiver;

    static TWVBlock ImageBlock(bool large, int width = 20) {
        TWVBlock b;
        b.IsImage = true;
        b.LargeImage = large;
        b.Width = width;
        b.ElementIndex = 0;
        return b;
    }
    // Draws the block's picture at (x, y) onto a white image.
    QImage Draw(const TWVBlock& block, std::string_view tag, int x, int y, bool showImages = true) {
        QImage image = bvtest::WhiteImage(200, 120);
        TCanvas canvas(&image);
        DrawWVImage(canvas, block, tag, x, y, kLineHeight, base, showImages, &receiver);
        return image;
    }
    // Puts the picture file in the base folder and lets the painter fetch it.
    void Fetch(const std::string& name, const QImage& picture, bool large) {
        bvtest::WriteFileBytes(dir.File(name), ImageFile(picture, "PNG"));
        const std::string tag = "<img src=\"" + name + "\">";
        Draw(ImageBlock(large), tag, 0, 0);
        ASSERT_TRUE(WaitForData(base + name, large));
    }
};

TEST(WVImageAddress, TakesSrcElseZovurlAndPutsTheBaseFolderBeforeLocalNames) {
    struct Case {
        const char* tag;
        const char* address;
    };
    const Case cases[] = {
        {"<img src=\"pic.png\">", "/base/pic.png"},
        {"<img src=\"  sub/Pic.PNG \">", "/base/sub/Pic.PNG"},
        {"<img src=\"http://127.0.0.1/a.png\">", "http://127.0.0.1/a.png"},
        {"<IMG SRC=\"HTTPS://127.0.0.1/a.png\">", "HTTPS://127.0.0.1/a.png"},
        {"<img src=\"/abs/a.png\">", "/base//abs/a.png"},
        {"<img src=\"\" zovurl=\" z.png \">", "/base/z.png"},
        {"<img zovurl=\"z.png\">", "/base/z.png"},
        {"<img src=\"IMG.GIF\" zovurl=\"http://127.0.0.1/z.png\">", "http://127.0.0.1/z.png"},
        {"<img src=\"img2.gif\" zovurl=\"img.gif\">", ""},
        {"<img src=\"img.gif\">", ""},
        {"<img src=\" \">", ""},
        {"<img alt=\"x\">", ""},
        {"<img src=\"data:image/png;base64,iVBORw0KGgo=\">", ""},
        {"<img src=\"DATA:Image/gif;base64,R0lG\">", ""},
        {"<img src=\"img.gif\" zovurl=\"data:image/png;base64,iVBO\">", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WVImageAddress(c.tag, "/base/"), c.address) << c.tag;
}

TEST_F(ImageDrawingTest, NothingIsDrawnOrFetchedOutsideImagesOfPageElements) {
    TWVBlock text = ImageBlock(false);
    text.IsImage = false;
    TWVBlock generated = ImageBlock(false);
    generated.ElementIndex = -1;
    bvtest::WriteFileBytes(dir.File("pic.png"), ImageFile(SolidImage(10, 10, Qt::red), "PNG"));
    struct Case {
        const char* what;
        TWVBlock block;
        const char* tag;
        bool showImages;
    };
    const Case cases[] = {
        {"images off", ImageBlock(true), "<img src=\"pic.png\">", false},
        {"not an image", text, "<img src=\"pic.png\">", true},
        {"no element", generated, "<img src=\"pic.png\">", true},
        {"inline picture", ImageBlock(false), "<img src=\"data:image/png;base64,iVBORw0KGgo=\">", true},
        {"inline large picture", ImageBlock(true), "<img src=\"data:image/png;base64,iVBORw0KGgo=\">", true},
        {"stand-in name", ImageBlock(false), "<img src=\"img.gif\">", true},
    };
    for (const Case& c : cases) {
        const QImage drawn = Draw(c.block, c.tag, 5, 5, c.showImages);
        EXPECT_TRUE(bvtest::InkBounds(drawn).isEmpty()) << c.what;
        EXPECT_EQ(Cache().Count(), 0) << c.what;
    }
    EXPECT_EQ(TDownloadImageThread::LiveCount(), 0);
}

TEST_F(ImageDrawingTest, AMissStartsOneDownloadAndDrawsNothingUntilThePictureIsThere) {
    bvtest::THttpTestServer server;
    bvtest::TGate gate;
    const std::string png = ImageFile(SolidImage(30, 30, Qt::red), "PNG");
    server.AnswerWith("/pic.png", [&](const bvtest::THttpRequestRecord&) {
        gate.Wait();
        return THttpScript::Response(200, {}, png);
    });
    const std::string tag = "<img src=\"" + server.Url("/pic.png") + "\">";
    EXPECT_TRUE(bvtest::InkBounds(Draw(ImageBlock(false), tag, 3, 4)).isEmpty());
    ASSERT_TRUE(server.WaitForRequestCount(1, 5000));
    EXPECT_TRUE(bvtest::InkBounds(Draw(ImageBlock(false), tag, 3, 4)).isEmpty()) << "still loading";
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.Arrivals == 1; }, 5000));

    const QImage drawn = Draw(ImageBlock(false), tag, 3, 4);
    EXPECT_EQ(bvtest::InkBounds(drawn), QRect(3, 4, 20, kLineHeight));
    EXPECT_EQ(drawn.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(server.RequestCount("/pic.png"), 1);
    EXPECT_EQ(Cache().Count(), 1);
}

TEST_F(ImageDrawingTest, AFailedFetchKeepsTheMarkerAndIsNotRequestedAgain) {
    bvtest::THttpTestServer server;
    const std::string tag = "<img src=\"" + server.Url("/missing.png") + "\">";
    Draw(ImageBlock(true), tag, 0, 0);
    ASSERT_TRUE(bvtest::WaitForDownloads());
    for (int paint = 0; paint < 3; ++paint) EXPECT_TRUE(bvtest::InkBounds(Draw(ImageBlock(true), tag, 0, 0)).isEmpty());
    EXPECT_EQ(server.RequestCount("/missing.png"), 1);
    EXPECT_EQ(Cache().Count(), 1);
}

TEST_F(ImageDrawingTest, ALargePictureKeepsItsSizeAndAnIconFillsItsBlock) {
    Fetch("wide.png", SolidImage(60, 30, Qt::blue), true);
    Fetch("square.png", SolidImage(30, 30, Qt::red), false);

    const QImage large = Draw(ImageBlock(true), "<img src=\"wide.png\">", 7, 2);
    EXPECT_EQ(bvtest::InkBounds(large), QRect(7, 2, 2 * 6 * kLineHeight, 6 * kLineHeight));
    const QImage icon = Draw(ImageBlock(false, 25), "<img src=\"SQUARE.png\">", 7, 2);
    EXPECT_EQ(bvtest::InkBounds(icon), QRect(7, 2, 25, kLineHeight));
    EXPECT_EQ(icon.pixelColor(30, 10), QColor(Qt::red));
    EXPECT_EQ(Cache().Count(), 2);
}

TEST_F(ImageDrawingTest, DataThatIsNoBitmapIsLeftOutOfThePaint) {
    Cache().StartDownload(&receiver, base + "odd.png", kLineHeight, false);
    ASSERT_TRUE(bvtest::WaitForDownloads());
    Cache().DeliverImage(&receiver, base + "odd.png", "BM but no bitmap", false);
    EXPECT_TRUE(bvtest::InkBounds(Draw(ImageBlock(false), "<img src=\"odd.png\">", 0, 0)).isEmpty());
}

TEST_F(ImageDrawingTest, TheTopLineShowsTheLowerRowsOfALargePictureScrolledHalfOut) {
    Fetch("two.png", bvtest::RedOverBlue(64, 96), true);
    const QImage picture = bvtest::DecodeBmp(Data(base + "two.png", true));
    ASSERT_EQ(picture.size(), QSize(64, 96));
    struct Case {
        int row;
        int redLines;   // from the top of the panel
        int blueLines;  // below them
    };
    const Case cases[] = {{2, 2, 3}, {4, 0, 3}, {6, 0, 1}, {1, 0, 0}, {7, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TWVLine line;
        line.ImageRow = c.row;
        line.ImageUrl = "two.png";
        QImage panel = bvtest::WhiteImage(120, 8 * kLineHeight);
        TCanvas canvas(&panel);
        // Box level 3 with spaces of 5 pixels, scrolled 4 pixels: x 11.
        DrawWVImageContinuation(canvas, line, 0, kLineHeight, 5, 4, 3, base, true);
        const int redH = c.redLines * kLineHeight;
        const int blueH = c.blueLines * kLineHeight;
        if (redH + blueH == 0) {
            EXPECT_TRUE(bvtest::InkBounds(panel).isEmpty());
            continue;
        }
        EXPECT_EQ(bvtest::InkBounds(panel), QRect(11, 0, 64, redH + blueH));
        EXPECT_EQ(bvtest::CountColour(panel, QRect(11, 0, 64, redH), Qt::red), 64 * redH);
        EXPECT_EQ(bvtest::CountColour(panel, QRect(11, redH, 64, blueH), Qt::blue), 64 * blueH);
        if (c.row == 4) bvtest::SaveScreenshot(panel, "row4");
    }
    // Images off, or a picture not in the cache: nothing, and no download.
    TWVLine line;
    line.ImageRow = 3;
    line.ImageUrl = "two.png";
    QImage panel = bvtest::WhiteImage(120, 8 * kLineHeight);
    TCanvas canvas(&panel);
    DrawWVImageContinuation(canvas, line, 0, kLineHeight, 5, 0, 0, base, false);
    line.ImageUrl = "other.png";
    DrawWVImageContinuation(canvas, line, 0, kLineHeight, 5, 0, 0, base, true);
    EXPECT_TRUE(bvtest::InkBounds(panel).isEmpty());
    EXPECT_EQ(Cache().Count(), 1);
}

TEST_F(ImageDrawingTest, APageRepaintsWhenItsPictureArrives) {
    bvtest::WriteFileBytes(dir.File("Red.png"), ImageFile(SolidImage(40, 20, Qt::red), "PNG"));
    TImagePage page("<p>Above</p><img src=\"Red.png\" width=\"80\" height=\"40\"><p>Below</p>", base);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QPoint at = page.ImageBlockAt(true).topLeft();
    ASSERT_GE(at.y(), 0);
    const QImage before = page.grab().toImage();
    EXPECT_EQ(bvtest::CountColour(before, page.rect(), Qt::red), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Arrivals == 1; }, 5000));
    const int paints = page.Paints;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Paints > paints; }, 5000));
    const QImage after = page.grab().toImage();
    bvtest::SaveScreenshot(after, "page");
    const int h = 6 * page.LineHeight();
    EXPECT_EQ(after.pixelColor(at + QPoint(1, 1)), QColor(Qt::red));
    EXPECT_EQ(bvtest::CountColour(after, page.rect(), Qt::red), 2 * h * h);
    EXPECT_EQ(Cache().Count(), 1);

    // Scrolled so that the top line is the picture's fourth row.
    const int markerLine = at.y() / page.LineHeight();
    TImagePage scrolled("<p>Above</p><img src=\"red.png\" width=\"80\" height=\"40\"><p>Below</p>", base,
                        markerLine + 3);
    const QImage top = scrolled.grab().toImage();
    bvtest::SaveScreenshot(top, "scrolled");
    EXPECT_EQ(bvtest::CountColour(top, QRect(0, 0, 2 * h, 3 * page.LineHeight()), Qt::red), 2 * h * h / 2);
}

TEST_F(ImageDrawingTest, AFixturePageShowsItsPicturesWithImagesOn) {
    bvtest::THttpTestServer server;
    server.Answer("/large.png", THttpScript::Response(200, {"Content-Type: image/png"},
                                                      ImageFile(bvtest::RedOverBlue(300, 150), "PNG")));
    server.Answer("/icon.jpg", THttpScript::Response(200, {"Content-Type: image/jpeg"},
                                                     ImageFile(SolidImage(32, 32, QColor(0, 160, 0)), "JPG")));
    server.Answer("/broken.png", THttpScript::Response(200, {"Content-Type: image/png"}, "no picture here"));
    const std::string html = "<h3>Pictures</h3><p>A large picture:</p><img src=\"" + server.Url("/large.png") +
                             "\" width=\"300\" height=\"150\"><p>An icon <img src=\"" + server.Url("/icon.jpg") +
                             "\" width=\"16\" height=\"16\"> in a line, a broken one <img src=\"" +
                             server.Url("/broken.png") + "\" width=\"16\" height=\"16\">, an inline one " +
                             "<img src=\"data:image/png;base64,iVBORw0KGgo=\" width=\"16\" height=\"16\"> and a " +
                             "missing one <img src=\"" + server.Url("/missing.png") +
                             "\" width=\"16\" height=\"16\">.</p>";
    TImagePage page(html, base);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Arrivals == 3; }, 5000));
    ASSERT_TRUE(bvtest::WaitForDownloads());
    const QImage shot = page.grab().toImage();
    bvtest::SaveScreenshot(shot, "fixture_page");

    EXPECT_EQ(Cache().Count(), 4) << "no download for the inline picture";
    EXPECT_EQ(shot.pixelColor(page.ImageBlockAt(true).topLeft() + QPoint(5, 5)), QColor(Qt::red));
    // The icon is stretched over its marker's block.
    const QRect icon = page.ImageBlockAt(false);
    EXPECT_GT(bvtest::CountColour(shot, icon, QColor(0, 160, 0)), icon.width() * icon.height() * 3 / 4);
    EXPECT_GT(bvtest::CountColour(shot, page.rect(), QColor(215, 30, 30)), 10) << "the placeholder's octagon";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bvtest::InitHttpTestProcess();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
