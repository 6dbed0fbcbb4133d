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

// Checks the progress bar's starting size, its clamped position and the columns it fills, and then
// the scroll box's vertical scrolling. The bar tests set a position, read it back and hand a grab
// of the bar to a shared picture check along with the expected fill width. The scroll box gets
// oversized content first, and Loaded then has to put its scroll bars in order before a step is
// triggered.
TEST(ProgressBar, StartsEmptyAt120By20) {
    TQVProgressBar bar;
    EXPECT_EQ(bar.geometry(), QRect(0, 0, 120, 20));
    EXPECT_EQ(bar.Position(), 0);
}

// A position to set, the position expected back, and the bar's outer width in pixels.
struct Case {
    int set;
    int reads;
    int width;
    int filled;  // columns of the fill colour in the middle row
};

// The inner width is the outer one less 2, and the fill is inner * position / 100 without the
// fraction. At width 101, position 50 gives 49.5 and so 49 columns, 1 gives 0.99 and so none, and
// 99 gives 98.01 and so 98.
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
        // The width is part of the name because position 50 occurs at two widths.
        bvtest::SaveScreenshot(&bar, "bar_" + std::to_string(c.set) + "_" + std::to_string(c.width));
        bvtest::ExpectProgressBarPicture(bar.grab().toImage(), bar.rect(), c.filled);
    }
}

TEST(ProgressBar, SettingTheSamePositionAgainKeepsIt) {
    TQVProgressBar bar;
    bar.SetPosition(300);
    // 300 was stored as 100, so this call sets the value the bar already has.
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
    // Wider and taller than the box, so both directions would have something to scroll.
    content->resize(400, 1000);
    box.setWidget(content);
    // Turned off so that the check below proves Loaded turns it on.
    box.verticalScrollBar()->setTracking(false);
    box.Loaded();
    box.show();
    EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(box.horizontalScrollBar()->isVisible());
    EXPECT_EQ(box.verticalScrollBar()->singleStep(), 100);
    EXPECT_TRUE(box.verticalScrollBar()->hasTracking());
    box.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One single step of 100 moves the content up by 100 pixels.
    EXPECT_EQ(content->y(), -100);
    bvtest::SaveScreenshot(&box, "scroll_box");
}

}  // namespace

// The application object is made first, since widgets cannot exist without it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
