// The page control as drawn at 96 pixels per inch: grabbed from real
// widgets and checked pixel by pixel against the tab colour table and the
// tab shapes, the captions measured in their tabs, plus a gallery of every
// look.

#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/dpi_scaling.h"
#include "page_control_fixture.h"
#include "page_control_pictures.h"
#include "support/screenshots.h"

namespace {

using pagetest::At;
using pagetest::InkBounds;
using pagetest::PageForm;
using pagetest::SendMouse;
using pagetest::Settle;
using pagetest::SwitchesOff;

constexpr TColor kShadow = 0xA0A0A0;  // clBtnShadow
constexpr TColor kFace = 0xF0F0F0;    // clBtnFace

// The log window's page control: XP theme, tabs slanted on the right, bold
// active tab, tab height 26.
void LogWindowSetting(TQVPageControl& pc) {
    pc.Setaaa_ThemeXP(true);
    pc.SetTabSlant(TTabSlant::slRight);
    pc.SetOptions(pgBoldActiveTab);
    pc.SetTabHeight(26);
}

TEST(PageControlPaint, LogWindowSetting) {
    PageForm f({"Log", "Source", "Page"}, QSize(360, 160), LogWindowSetting, 1);
    TQVPageControl* pc = f.pc;
    const QImage image = Settle(pc);
    bvtest::SaveScreenshot(image, "log-window");
    ASSERT_EQ(pc->ScaledTabHeight(), 26);
    ASSERT_EQ(pc->TabOverlap(), 0);
    const TRect inactive = pc->TabRect(0);
    const TRect active = pc->TabRect(1);
    ASSERT_EQ(active.Left, inactive.Right);

    // Inactive: a vertical left side, a slanted right side (one pixel right
    // per row), DarkerColor(clBtnFace, 5) inside, the row colour outside.
    const TColor darker = DarkerColor(clBtnFace, 5);
    for (int y : {8, 15, 22}) {
        EXPECT_EQ(At(image, inactive.Left, y), kShadow) << y;
        EXPECT_EQ(At(image, inactive.Left + 1, y), darker) << y;
    }
    for (int y : {3, 6, 9}) {
        const int slant = inactive.Right - 13 + y;
        EXPECT_EQ(At(image, slant, y), kShadow) << y;
        EXPECT_EQ(At(image, slant - 1, y), darker) << y;
        EXPECT_EQ(At(image, slant + 1, y), kFace) << y;
    }

    // Active: $F8F8F8 with a 2-pixel $149BF0 band under its top edge.
    const int x = active.Left + 4;
    EXPECT_EQ(At(image, x, 0), kShadow);
    EXPECT_EQ(At(image, x, 1), 0x149BF0u);
    EXPECT_EQ(At(image, x, 2), 0x149BF0u);
    EXPECT_EQ(At(image, x, 3), 0xF8F8F8u);
    EXPECT_EQ(At(image, x, 20), 0xF8F8F8u);
    EXPECT_EQ(At(image, active.Right - 13 + 6, 6), kShadow);
    // The band follows the slant.
    EXPECT_EQ(At(image, active.Right - 13 + 1, 2), 0x149BF0u);

    // The base line opens under the active tab and half a tab height
    // beyond its right edge.
    const int y = 26;
    EXPECT_EQ(At(image, active.Left - 1, y), kShadow);
    EXPECT_EQ(At(image, active.Left + 1, y), 0xF8F8F8u);
    EXPECT_EQ(At(image, active.Right + 12, y), 0xF8F8F8u);
    EXPECT_EQ(At(image, active.Right + 14, y), kShadow);
    EXPECT_EQ(At(image, 300, y), kShadow);
    // The page below is the light sheet colour.
    EXPECT_EQ(At(image, 180, 100), 0xF8F8F8u);

    // The active caption is bold: its ink is as wide as the bold caption's.
    auto captionInk = [&](TFontStyles style) {
        QImage text(200, 40, QImage::Format_ARGB32);
        text.fill(Qt::white);
        TCanvas canvas(&text);
        canvas.Font = FromQFont(pc->font());
        canvas.Font.Style = style;
        canvas.Font.Color = clBlack;
        canvas.TextOut(10, 5, "Source");
        canvas.EndPaint();
        return InkBounds(text, text.rect()).width();
    };
    const int inked = InkBounds(image, QRect(active.Left + 1, 3, active.Width() - 2, 22)).width();
    EXPECT_NEAR(inked, captionInk(fsBold), 1);
    EXPECT_GT(captionInk(fsBold), captionInk(0) + 1);

    // A hot inactive tab takes the blended fill and the orange band.
    SendMouse(pc, QEvent::MouseMove, QPoint(inactive.Left + 3, 15));
    const QImage hot = Settle(pc);
    bvtest::SaveScreenshot(hot, "log-window-hot");
    EXPECT_EQ(At(hot, inactive.Left + 3, 15), BlendPercent(darker, 0xF8F8F8, 50));
    EXPECT_EQ(At(hot, inactive.Left + 3, 1), 0x149BF0u);
}

// The idle close button's background stays inside a slanted tab: the
// slanted side keeps its outline and the row colour beside it.
TEST(PageControlPaint, IdleCloseButtonStaysInsideASlantedTab) {
    PageForm f(
        {"Log", "Source page", "Page"}, QSize(360, 160),
        [](TQVPageControl& pc) {
            LogWindowSetting(pc);
            pc.SetOptions(pgBoldActiveTab | pgTabCloseButton);
        },
        1);
    const QImage image = Settle(f.pc);
    bvtest::SaveScreenshot(image, "slanted-close-button");
    const TRect active = f.pc->TabRect(1);
    const TRect button = f.pc->CloseButtonRect();
    ASSERT_EQ(button.Left, active.Right - 20);
    for (int y = button.Top - 2; y < button.Top + 8; ++y) {
        const int slant = active.Right - 13 + y;
        if (slant >= button.Right + 2) break;
        EXPECT_EQ(At(image, slant, y), kShadow) << y;
        EXPECT_EQ(At(image, slant + 1, y), kFace) << y;
    }
    EXPECT_EQ(At(image, button.Left + 3, button.Top + 3), 0x808080u);
}

// Without slant an inactive top tab starts 3 pixels lower than the active
// one, and its caption sits 4 pixels lower.
TEST(PageControlPaint, StraightTopTabs) {
    PageForm f({"Page", "Page", "Page"}, QSize(360, 160), {}, 1);
    TQVPageControl* pc = f.pc;
    const QImage image = Settle(pc);
    bvtest::SaveScreenshot(image, "straight");
    const TRect inactive = pc->TabRect(0);
    const TRect active = pc->TabRect(1);
    const int xi = inactive.Left + 3;
    const int xa = active.Left + 3;
    EXPECT_EQ(At(image, xi, 2), kFace);
    EXPECT_EQ(At(image, xi, 3), kShadow);
    EXPECT_EQ(At(image, xi, 4), DarkerColor(clBtnFace, 5));
    EXPECT_EQ(At(image, xa, 0), kShadow);
    // The user theme's blue band, three rows.
    for (int y = 1; y <= 3; ++y) EXPECT_EQ(At(image, xa, y), 0xD77800u) << y;
    EXPECT_EQ(At(image, xa, 4), 0xF8F8F8u);
    // The active tab covers the base line under it.
    EXPECT_EQ(At(image, xa, 25), 0xF8F8F8u);
    EXPECT_EQ(At(image, xi, 25), kShadow);

    const QRect inkInactive = InkBounds(image, QRect(inactive.Left + 1, 4, inactive.Width() - 4, 22));
    const QRect inkActive = InkBounds(image, QRect(active.Left + 1, 4, active.Width() - 2, 22));
    ASSERT_FALSE(inkActive.isEmpty());
    EXPECT_EQ(inkInactive.top() - inkActive.top(), 4);
    EXPECT_EQ(inkInactive.height(), inkActive.height());
}

// One row of the colour table: active and inactive fill and border, the hot
// fill, the page colour.
struct LookCase {
    const char* name;
    std::function<void(TQVPageControl&)> setup;
    TColor active, inactive, activeBorder, inactiveBorder, hot, sheet;
};

class PageControlLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(PageControlLook, TabsAreDrawnInTheTableColours) {
    const LookCase& c = GetParam();
    PageForm f({"Page", "Page", "Page"}, QSize(360, 160), c.setup, 1);
    TQVPageControl* pc = f.pc;
    const QImage image = Settle(pc);
    bvtest::SaveScreenshot(image, c.name);
    const int h = pc->ScaledTabHeight();
    const TRect inactive = pc->TabRect(0);
    const TRect active = pc->TabRect(1);
    // Half-way down the tab: both sides are vertical there, also for the
    // slanted bottom tabs.
    const int y = inactive.Top + h / 2;
    EXPECT_EQ(At(image, active.Left + 3, y), ColorToRGB(c.active));
    EXPECT_EQ(At(image, active.Left, y), ColorToRGB(c.activeBorder));
    EXPECT_EQ(At(image, inactive.Left + 3, y), ColorToRGB(c.inactive));
    EXPECT_EQ(At(image, inactive.Left, y), ColorToRGB(c.inactiveBorder));
    const QPoint page = pc->TabPosition() == TTabPosition::tpTop ? QPoint(180, 100) : QPoint(180, 50);
    EXPECT_EQ(At(image, page), ColorToRGB(c.sheet));

    SendMouse(pc, QEvent::MouseMove, QPoint(inactive.Left + 3, y));
    ASSERT_EQ(pc->HotPage(), f.pages[0]);
    const QImage hot = Settle(pc);
    bvtest::SaveScreenshot(hot, std::string(c.name) + "-hot");
    EXPECT_EQ(At(hot, inactive.Left + 3, y), ColorToRGB(c.hot));
}

const TColor kSkinInactive = BlendPercent(0xFFFFFF, clBtnFace, 55);

INSTANTIATE_TEST_SUITE_P(
    Table, PageControlLook,
    ::testing::Values(LookCase{"switches-off-system", SwitchesOff, clBtnFace, BlendPercent(clWindow, clBtnFace, 30),
                               clBtnShadow, clBtnShadow, 0xF9EAD8, clBtnFace},
                      LookCase{"classic",
                               [](TQVPageControl& pc) {
                                   SwitchesOff(pc);
                                   pc.SetTabStyle(TTabStyle::tsClassic);
                               },
                               clBtnFace, clBtnFace, clBtnShadow, clBtnShadow, clBtnFace, clBtnFace},
                      LookCase{"skin-blue",
                               [](TQVPageControl& pc) {
                                   SwitchesOff(pc);
                                   pc.SetTabStyle(TTabStyle::tsSkinBlue);
                               },
                               0xF2E1D5, kSkinInactive, 0xF2E1D5, clBtnShadow,
                               BlendPercent(kSkinInactive, 0xF2E1D5, 50), clBtnFace},
                      LookCase{"windows-theme", [](TQVPageControl& pc) { pc.Setaaa_ThemeWindows(true); }, 0xF8F8F8,
                               clBtnFace, clBtnShadow, clBtnShadow, 0xF9EAD8, 0xF8F8F8},
                      LookCase{"xp-bottom",
                               [](TQVPageControl& pc) {
                                   pc.Setaaa_ThemeXP(true);
                                   pc.SetTabPosition(TTabPosition::tpBottom);
                               },
                               0xF8F8F8, 0xDDD4D0, clBtnShadow, BlendPercent(clBtnFace, clBtnShadow, 30),
                               BlendPercent(0xDDD4D0, 0xF8F8F8, 60), 0xF8F8F8},
                      LookCase{"win-bottom",
                               [](TQVPageControl& pc) {
                                   SwitchesOff(pc);
                                   pc.SetTabStyle(TTabStyle::tsWin);
                                   pc.SetTabPosition(TTabPosition::tpBottom);
                               },
                               0xF8F8F8, clBtnFace, clBtnShadow, clBtnShadow, 0xF9EAD8, clBtnFace},
                      LookCase{"contrast-bottom",
                               [](TQVPageControl& pc) {
                                   SwitchesOff(pc);
                                   pc.SetTabStyle(TTabStyle::tsContrast);
                                   pc.SetTabPosition(TTabPosition::tpBottom);
                               },
                               0xF8F8F8, 0xDDD4D0, clBtnShadow, clBtnShadow, BlendPercent(0xDDD4D0, 0xF8F8F8, 60),
                               clBtnFace}),
    [](const ::testing::TestParamInfo<LookCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

TEST(PageControlPaint, BlendPercentEnds) {
    EXPECT_EQ(BlendPercent(clWhite, clBlack, 2), clBlack);
    EXPECT_EQ(BlendPercent(clWhite, clBlack, 99), clWhite);
    EXPECT_EQ(BlendPercent(clWhite, clBlack, 50), RGBToColor(128, 128, 128));
    // System colours are resolved first.
    EXPECT_EQ(BlendPercent(clBtnFace, clBtnShadow, 30), RGBToColor(184, 184, 184));
}

// The base line without a drawn active tab runs across in the table's
// colour; tabs beyond the row are left out.
TEST(PageControlPaint, BaseLineWithoutADrawnActiveTab) {
    PageForm f(
        {"One", "Two"}, QSize(300, 150), [](TQVPageControl& pc) { pc.SetmyAutoFitTabs(false); }, 1);
    f.pages[1]->SetTabWidth(500);
    const QImage image = Settle(f.pc);
    bvtest::SaveScreenshot(image, "active-beyond-the-row");
    EXPECT_EQ(At(image, 5, 25), BlendPercent(clBtnFace, clBtnShadow, 50));
    EXPECT_EQ(At(image, 250, 25), BlendPercent(clBtnFace, clBtnShadow, 50));
    EXPECT_EQ(At(image, 250, 10), kFace);
}

// The caption of an active tab with a close button ends left of the button
// on every tab shape.
TEST(PageControlPaint, CaptionsLeaveTheCloseButtonFree) { pagetest::CheckCaptionsBesideTheCloseButton(); }

// Every look at 96 pixels per inch (the 144 and 192 ones come from their
// own programs).
TEST(PageControlPaint, Gallery) { pagetest::SaveGallery(); }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ApplyLightPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
