// With two monitors side by side (1280×1024 and 640×480, a desktop 1920
// wide) forms are only kept inside the desktop when shown, and centring uses
// the work area of the monitor that holds the form.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "controls/form_placement.h"
#include "controls/form_preparation.h"
#include "foundation/dpi_scaling.h"
#include "support/offscreen_screens.h"
#include "support/screenshots.h"

namespace {

TEST(FormPlacementTwoScreens, DesktopSpansBothMonitors) {
    EXPECT_TRUE(IsMultiMonitor());
    EXPECT_EQ(LimitToScreenWidth(5000), 1920);
    EXPECT_EQ(LimitToScreenHeight(5000), 1024);
    EXPECT_EQ(LimitToScreenWidth(1500), 1500);
}

TEST(FormPlacementTwoScreens, KeepFormOnScreenUsesTheWholeDesktop) {
    struct Case {
        QRect before;
        QPoint after;
    };
    const Case cases[] = {
        {{1800, 100, 400, 300}, {1370, 100}},
        {{-500, 100, 400, 300}, {10, 100}},
        {{1500, 100, 400, 300}, {1500, 100}},  // on the second monitor: stays
        {{100, 950, 400, 200}, {100, 674}},
    };
    for (const Case& c : cases) {
        QWidget form;
        form.setGeometry(c.before);
        KeepFormOnScreen(&form);
        EXPECT_EQ(form.pos(), c.after) << c.before.x() << "," << c.before.y();
    }
}

// A form at the top left corner would be centred on one monitor; with two
// it stays, and one beyond the right edge is only brought back.
TEST(FormPlacementTwoScreens, ShowingOnlyKeepsInside) {
    struct Case {
        QPoint before;
        QPoint after;
    };
    const Case cases[] = {{{0, 0}, {0, 0}}, {{1800, 100}, {1370, 100}}, {{-40, -40}, {10, 10}}};
    for (const Case& c : cases) {
        QWidget form;
        form.setGeometry(QRect(c.before, QSize(400, 300)));
        PrepareFormOnShow(&form);
        EXPECT_EQ(form.pos(), c.after) << c.before.x() << "," << c.before.y();
        EXPECT_EQ(form.size(), QSize(400, 300));
    }
}

TEST(FormPlacementTwoScreens, CentringUsesTheMonitorOfTheForm) {
    QWidget form;
    form.setWindowTitle("Second monitor");
    form.setGeometry(1400, 50, 1000, 600);
    const int c = form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &form);
    CenterFormOnScreen(&form);
    EXPECT_EQ(form.geometry(), QRect(1320, 40, 560, 400 - c));
    bvtest::SaveScreenshot(&form, "second_monitor");

    QWidget first;
    first.setGeometry(10, 10, 400, 300);
    CenterFormOnScreen(&first);
    EXPECT_EQ(first.geometry(), QRect(440, (1024 - 300 - c) / 2, 400, 300));
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1280, 1024, 96}, {1280, 0, 640, 480, 96}});
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
