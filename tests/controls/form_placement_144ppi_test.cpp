// On a 1920×1200 screen of 144 pixels per inch every designed margin grows by
// half: the density comes from the screen itself, not from an override.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "controls/form_placement.h"
#include "controls/form_preparation.h"
#include "controls/label.h"
#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "support/offscreen_screens.h"
#include "support/screenshots.h"

namespace {

TEST(FormPlacement144Ppi, ScreenDensityScalesDesignValues) {
    EXPECT_EQ(GetScreenPpi(), 144);
    EXPECT_EQ(ScaleForDpi(100), 150);
    EXPECT_EQ(UnscaleForDpi(150), 100);
    EXPECT_EQ(IconSizeForDpi(16), 24);
}

TEST(FormPlacement144Ppi, MarginsAreScaled) {
    QWidget form;
    form.setWindowTitle("144 ppi");
    form.setGeometry(0, 0, 3000, 2000);
    const int c = form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &form);
    PrepareFormOnShow(&form);
    // S(80) = 120 smaller than the screen, centred.
    EXPECT_EQ(form.geometry(), QRect(60, 60, 1800, 1080 - c));
    bvtest::SaveScreenshot(&form, "large_form");

    QWidget off;
    off.setGeometry(-500, 100, 400, 300);
    KeepFormOnScreen(&off);
    EXPECT_EQ(off.pos(), QPoint(15, 100));
}

// The measured minimum shows "Wg" whole in the default font at this density.
TEST(FormPlacement144Ppi, MinLabelHeightFitsTheDefaultFont) {
    TLabel probe;
    const QFont font(QString::fromStdString(GetDefaultFontName()), GetDefaultFontSize());
    EXPECT_GE(GetMinLabelHeight(), std::max(13, QFontMetrics(font, &probe).height()));
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, 1920, 1200, 144}});
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
