// Image lists: images at several resolutions, their disabled look over the
// pixels under them, refilling for the screen's density, and the one change
// notice per update.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>

#include "diagnostics/trace_desktop.h"
#include "foundation/disabled_image.h"
#include "foundation/image_list.h"
#include "support/screenshots.h"

namespace {

QImage Filled(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A 16×16 picture: black left half, white right half, transparent corner.
QImage TwoToneIcon() {
    QImage image = Filled(16, 16, Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, 8, 16, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(12, 12, 4, 4, Qt::transparent);
    return image;
}

TEST(DisabledImage, ShadesTheBackgroundWhereTheImageDiffers) {
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(2, 0, qRgb(240, 240, 240));
    QImage background = Filled(3, 1, QColor(240, 240, 240));
    MakeDisabledImage(image, background);
    EXPECT_EQ(background.pixel(0, 0), qRgb(159, 159, 159));
    EXPECT_EQ(background.pixel(1, 0), qRgb(238, 238, 238));
    EXPECT_EQ(background.pixel(2, 0), qRgb(240, 240, 240));

    // The comparison is on the colour alone; the background keeps its alpha.
    QImage faint(1, 1, QImage::Format_ARGB32);
    faint.setPixel(0, 0, qRgba(10, 20, 30, 40));
    QImage under(1, 1, QImage::Format_ARGB32);
    under.setPixel(0, 0, qRgba(10, 20, 30, 255));
    MakeDisabledImage(faint, under);
    EXPECT_EQ(under.pixel(0, 0), qRgba(10, 20, 30, 255));
}

TEST(DisabledImage, DrawsAnImprintOfTheCanvasUnderTheImage) {
    TImageList list(16, 16);
    list.Add(TwoToneIcon());
    QImage image = Filled(40, 30, QColor(240, 240, 240));
    {
        TCanvas canvas(&image);
        // A stripe under the image's first column shows that the pixels are
        // read at the rectangle and written at the offset.
        canvas.Brush.Color = RGBToColor(0, 0, 200);
        canvas.FillRect(Bounds(4, 4, 1, 16));
        DrawImageDisabled(canvas, Bounds(4, 4, 10, 12), 2, 1, list, 0);
    }
    bvtest::SaveScreenshot(image, "disabled");
    // Only the smaller of the rectangle and the image is drawn: 10×12 at (6, 5).
    QRect changed;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(240, 240, 240) && x != 4) changed |= QRect(x, y, 1, 1);
    EXPECT_EQ(changed, QRect(6, 5, 10, 12));
    EXPECT_EQ(image.pixel(6, 5), qRgb(0, 0, (200 * 170) >> 8));  // black over the stripe
    EXPECT_EQ(image.pixel(7, 5), qRgb(159, 159, 159));           // black
    EXPECT_EQ(image.pixel(15, 16), qRgb(238, 238, 238));         // white
}

TEST(DisabledImage, ReadsBackWhatTheLayerAlreadyHolds) {
    TImageList list(16, 16);
    list.Add(TwoToneIcon());
    QImage target = Filled(50, 60, Qt::white);
    {
        QPainter painter(&target);
        TCanvas canvas(&painter, QRect(10, 10, 40, 50));
        canvas.Brush.Color = RGBToColor(240, 240, 240);
        canvas.FillRect(Rect(10, 10, 50, 60));
        list.Draw(canvas, 12, 12, 0, false);
        list.Draw(canvas, 12, 30, 0, true);
    }
    bvtest::SaveScreenshot(target, "layer_disabled");
    EXPECT_EQ(target.pixel(12, 12), qRgb(159, 159, 159));
    EXPECT_EQ(target.pixel(20, 12), qRgb(238, 238, 238));
    // The transparent corner leaves the background as it was.
    EXPECT_EQ(target.pixel(27, 27), qRgb(240, 240, 240));
    // Enabled, the image is drawn as it is.
    EXPECT_EQ(target.pixel(12, 30), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(27, 43), qRgb(240, 240, 240));
}

TEST(ImageList, BitmapAtAStoredSizeOrScaledFromTheLargest) {
    TImageList list(16, 16);
    list.AddResolutions({Filled(16, 16, Qt::red), Filled(32, 32, Qt::blue), Filled(24, 24, Qt::green)});
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetBitmap(0, 24, 24).pixel(5, 5), QColor(Qt::green).rgb());
    const QImage scaled = list.GetBitmap(0, 20, 20);
    EXPECT_EQ(scaled.size(), QSize(20, 20));
    EXPECT_EQ(scaled.pixel(10, 10), QColor(Qt::blue).rgb());
    EXPECT_TRUE(list.GetBitmap(1, 16, 16).isNull());
    EXPECT_TRUE(list.GetBitmap(-1, 16, 16).isNull());
}

TEST(ImageList, ChangedOncePerOutermostUpdate) {
    TImageList list(16, 16);
    int changes = 0;
    QObject::connect(&list, &TImageList::changed, [&] { ++changes; });
    list.Add(Filled(16, 16, Qt::red));
    EXPECT_EQ(changes, 1);

    list.BeginUpdate();
    list.Add(Filled(16, 16, Qt::red));
    list.BeginUpdate();
    list.SetWidth(24);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
    list.Clear();
    list.EndUpdate();
    EXPECT_EQ(changes, 2);

    // An update without a change, or a setter keeping the value, says nothing.
    list.BeginUpdate();
    list.EndUpdate();
    list.SetHeight(16);
    list.Clear();
    EXPECT_EQ(changes, 2);

    // A holder's pointer clears when the list goes.
    auto* owned = new TImageList;
    QPointer<TImageList> holder(owned);
    delete owned;
    EXPECT_TRUE(holder.isNull());
}

class ScaleImageListTest : public ::testing::Test {
protected:
    void TearDown() override { SetScreenPixelsPerInchOverride(0); }
};

TEST_F(ScaleImageListTest, RefillsAtTheIconSizeForTheScreen) {
    // As designed: 16-pixel images in the target, a 24-pixel variant known
    // to the source.
    TImageList target(16, 16);
    target.Add(Filled(16, 16, Qt::red));
    target.Add(Filled(16, 16, Qt::green));
    TImageList source;
    int changes = 0;
    QObject::connect(&target, &TImageList::changed, [&] { ++changes; });

    SetScreenPixelsPerInchOverride(96);
    ScaleImageList(target, source, 16);
    // The first call keeps the designed images in the source.
    ASSERT_EQ(source.Count(), 2);
    EXPECT_EQ(source.Width(), 16);
    EXPECT_EQ(target.Width(), 16);
    EXPECT_EQ(target.Count(), 2);
    EXPECT_EQ(changes, 1);

    SetScreenPixelsPerInchOverride(144);
    ScaleImageList(target, source, 16);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(target.Width(), 24);
    EXPECT_EQ(target.Height(), 24);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.GetBitmap(1, 24, 24).pixel(12, 12), QColor(Qt::green).rgb());
    EXPECT_EQ(source.Width(), 16);

    // A stored resolution of the new size is taken as it is.
    TImageList designed;
    designed.AddResolutions({Filled(16, 16, Qt::red), Filled(24, 24, Qt::blue)});
    TImageList shown(16, 16);
    ScaleImageList(shown, designed, 16);
    ASSERT_EQ(shown.Count(), 1);
    EXPECT_EQ(shown.GetBitmap(0, 24, 24).pixel(0, 0), QColor(Qt::blue).rgb());

    QImage picture = Filled(60, 30, Qt::white);
    {
        TCanvas canvas(&picture);
        target.Draw(canvas, 2, 2, 0);
        target.Draw(canvas, 30, 2, 1);
    }
    bvtest::SaveScreenshot(picture, "scaled_144");
    EXPECT_EQ(picture.pixel(25, 25), QColor(Qt::red).rgb());
    EXPECT_EQ(picture.pixel(26, 26), QColor(Qt::white).rgb());
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
