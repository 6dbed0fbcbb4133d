// The progress bar: the position clamped to 0..100 and the filled part
// drawn over the framed trough; and the vertical-only scroll box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include "controls/qv_progress_bar.h"
#include "controls/qv_scroll_box.h"
#include "foundation/canvas.h"
#include "small_controls_gallery.h"
#include "support/screenshots.h"

namespace {

constexpr TColor kFill = 0xD77800;

TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }
const TColor kFrame = ColorToRGB(clBtnShadow);
const TColor kTrough = ColorToRGB(DarkerColor(clBtnFace, 10));

TEST(ProgressBar, StartsEmptyAt120By20) {
    TQVProgressBar bar;
    EXPECT_EQ(bar.geometry(), QRect(0, 0, 120, 20));
    EXPECT_EQ(bar.Position(), 0);
}

struct Case {
    int set;
    int reads;
    int width;
    int filled;  // columns of the fill colour in the middle row
};

TEST(ProgressBar, PositionIsClampedAndFillsItsShareOfTheInnerWidthRoundedDown) {
    // Inner widths: 118 and 99.
    const Case cases[] = {{150, 100, 120, 118}, {-5, 0, 120, 0},   {50, 50, 120, 59},  {50, 50, 101, 49},
                          {1, 1, 101, 0},       {99, 99, 101, 98}, {100, 100, 101, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " at " << c.width);
        TQVProgressBar bar;
        bar.resize(c.width, 20);
        bar.SetPosition(c.set);
        EXPECT_EQ(bar.Position(), c.reads);
        const QImage image = bar.grab().toImage();
        bvtest::SaveScreenshot(&bar, "bar_" + std::to_string(c.set) + "_" + std::to_string(c.width));
        // The frame all round.
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(At(image, x, 0), kFrame);
            EXPECT_EQ(At(image, x, 19), kFrame);
        }
        for (int y = 0; y < 20; ++y) {
            EXPECT_EQ(At(image, 0, y), kFrame);
            EXPECT_EQ(At(image, c.width - 1, y), kFrame);
        }
        // From the inner left edge: the fill, then the trough; every inner
        // row alike.
        for (int y = 1; y < 19; ++y) {
            for (int x = 1; x < c.width - 1; ++x) {
                const TColor expected = x <= c.filled ? kFill : kTrough;
                if (At(image, x, y) != expected) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                    return;
                }
            }
        }
    }
}

TEST(ProgressBar, SettingTheSamePositionAgainKeepsIt) {
    TQVProgressBar bar;
    bar.SetPosition(300);
    bar.SetPosition(100);
    EXPECT_EQ(bar.Position(), 100);
    bar.SetPosition(-1);
    EXPECT_EQ(bar.Position(), 0);
}

TEST(ProgressBar, Gallery) { bvtest::SaveProgressBarGallery(); }

TEST(ScrollBox, LoadedScrollsOnlyVerticallyInSteps) {
    TQVScrollBox box;
    box.resize(200, 100);
    auto* content = new QWidget;
    content->resize(400, 1000);
    box.setWidget(content);
    box.verticalScrollBar()->setTracking(false);
    box.Loaded();
    box.show();
    EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(box.horizontalScrollBar()->isVisible());
    EXPECT_EQ(box.verticalScrollBar()->singleStep(), 100);
    EXPECT_TRUE(box.verticalScrollBar()->hasTracking());
    box.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(content->y(), -100);
    bvtest::SaveScreenshot(&box, "scroll_box");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
