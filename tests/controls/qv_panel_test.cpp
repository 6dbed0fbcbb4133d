// The themed panel: every look's background, header band, band line and
// border lines, the header sizes, the caption and the group box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "controls/qv_panel.h"
#include "controls/page_control.h"
#include "foundation/canvas.h"
#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/text_drawing.h"
#include "panels_gallery.h"
#include "support/screenshots.h"
#include "support/text_ink.h"

namespace {

using enum TQVPanelTheme;

// Paints themed panels and group boxes into images and compares their pixels with the colours,
// lines and caption places they should have. A test sets properties on a control and grabs it; the
// grab runs the paint, which also settles the colour and, for the wizard headers, the header
// height, so those getters are read after it. kLooks holds the expected colours per theme, Mix
// works out gradient rows, and LeftmostText and TextIsBlue find and judge caption pixels. Lengths
// in units go through ScaleForDpi before they are compared with pixels.
TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

// grab() renders the widget and its children straight away, so the tests need not show a window or
// run the event loop.
QImage Grab(QWidget* w) { return w->grab().toImage(); }

// The colour a gradient from `top` to `bottom` has at row y of h rows.
TColor Mix(TColor top, TColor bottom, int y, int h) {
    // System colours such as clBtnFace are resolved to RGB first, because their symbolic value
    // holds no colour channels to mix.
    const TColor a = ColorToRGB(top);
    const TColor b = ColorToRGB(bottom);
    // The divisor is h, not h - 1, so the last row stops just short of `bottom`. Red going from
    // 241 to 185 over 28 rows gives 213 at row 14 and 187 at row 27.
    const auto channel = [&](int ca, int cb) { return static_cast<int>(std::lround(ca + (cb - ca) * double(y) / h)); };
    return RGBToColor(channel(Red(a), Red(b)), channel(Green(a), Green(b)), channel(Blue(a), Blue(b)));
}

// One row of expectations. A look without side lines must name a real background, because the test
// then expects that colour at the edges as well.
struct Look {
    TQVPanelTheme theme;
    const char* name;
    TColor background;  // clNone: the band covers the panel
    TColor bandTop;
    TColor bandBottom;
    TColor bandLine;  // clNone: no line under the band
    TColor sideLine;  // clNone: no side lines
};

// The looks on a panel without a themed parent (the inherited colour is
// clBtnFace), as the design's table gives them.
const TColor kFace = clBtnFace;
// Has to stay above kLooks: objects at namespace scope in one file are initialised in the order of
// their definitions, and the table copies this value.
const TColor kSide = DarkerColor(clBtnFace, 50);
// Literal colours are written blue, green, red, so 0xFDF8F1 has red F1. Looks with a flat band
// give the same colour for top and bottom, for which Mix returns that colour at any row.
const Look kLooks[] = {
    {ptNone, "ptNone", kFace, 0xFFFFFF, clBtnShadow, clNone, clNone},
    {ptWizard, "ptWizard", kFace, 0xFDF8F1, 0xE9D0B9, DarkerColor(kFace, 50), kSide},
    {ptWizard2, "ptWizard2", 0xFFFFFF, 0xFDF8F1, 0xE9D0B9, DarkerColor(0xFFFFFF, 50), kSide},
    {ptWizardHeader, "ptWizardHeader", clNone, 0xFDF8F1, 0xE9D0B9, DarkerColor(kFace, 50), kSide},
    {ptWizardHeader2, "ptWizardHeader2", clNone, 0xFDF8F1, 0xE9D0B9, clNone, kSide},
    {ptHeader, "ptHeader", kFace, kFace, kFace, DarkerColor(kFace, 30), kSide},
    {ptGroupBox, "ptGroupBox", kFace, kFace, kFace, clNone, kSide},
    {ptBlue, "ptBlue", 0xEDE4DE, 0xFDF4EE, 0xE9CFB8, clNone, 0xFACBB7},
    {ptBlue2010, "ptBlue2010", 0xFDF4EE, 0xFDF4EE, 0xE9CFB8, clNone, 0xFADBC7},
    {ptSilver, "ptSilver", 0xF1EDEB, 0xFAF8F5, 0xD3C5BC, clNone, 0xD3C5BC},
    {ptWindows, "ptWindows", kFace, 0xFFFFFF, DarkerColor(kFace, 10), DarkerColor(kFace, 50), kSide},
    {ptWhite, "ptWhite", 0xFFFFFF, 0xFFFFFF, LighterColor(kFace, 30), clNone, kSide},
    {ptXPTabsheet, "ptXPTabsheet", 0xF8F8F8, 0xF8F8F8, clBtnShadow, clNone, clBtnShadow},
    {ptInfo, "ptInfo", 0xE8FFFF, 0xE8FFFF, 0xE8FFFF, clNone, clBtnShadow},
    {ptStatusbar, "ptStatusbar", kFace, kFace, kFace, clNone, DarkerColor(kFace, 25)},
};

class QVPanelLooks : public ::testing::TestWithParam<Look> {};

// The samples at column 150 lie to the right of the short caption, so they meet the band itself
// and not a letter. All three line switches are on for every look, including ptNone, which must
// ignore them.
TEST_P(QVPanelLooks, BackgroundBandAndLinesFollowTheThemeTable) {
    const Look& look = GetParam();
    TQVPanel panel;
    panel.resize(200, 80);
    panel.SetMyTheme(look.theme);
    panel.SetMyHeaderCaption("Header");
    panel.SetMyThemeLineLeft(true);
    panel.SetMyThemeLineRight(true);
    panel.SetMyThemeLineBottom(true);
    const QImage image = Grab(&panel);
    bvtest::SaveScreenshot(&panel, look.name);

    // Read after the grab, because the two wizard header looks take this height from the panel's
    // own height when they paint.
    const int band = ScaleForDpi(panel.MyHeaderHeight());
    // A band of one row would make its top and bottom the same sample, and one above 80 would not
    // fit the image. ASSERT stops the test here, before the pixel checks that depend on it.
    ASSERT_GT(band, 1);
    ASSERT_LE(band, 80);
    EXPECT_EQ(At(image, 150, 0), ColorToRGB(look.bandTop));
    // The band's last row, or the last above the bottom line.
    const int last = std::min(band - 1, 78);
    // At a scale of 1 a 28-row band is sampled at row 27. ptWizardHeader2 fills the 80 rows, and
    // row 79 belongs to the bottom line, so its sample moves up to row 78.
    EXPECT_EQ(At(image, 150, last), Mix(look.bandTop, look.bandBottom, last, band));
    if (look.background != clNone) {
        // At a scale of 1 a 28-row band ends at row 27 and its line is row 28, which leaves row 60
        // as plain background.
        EXPECT_EQ(At(image, 150, 60), ColorToRGB(look.background));
    }
    if (look.bandLine != clNone) {
        // Rows count from 0, so row `band` is the first one under the band, where the line
        // belongs.
        EXPECT_EQ(At(image, 150, band), ColorToRGB(look.bandLine));
    }
    if (look.sideLine != clNone) {
        // The side samples are taken halfway down and the bottom one halfway across, away from the
        // corners.
        EXPECT_EQ(At(image, 0, 40), ColorToRGB(look.sideLine));
        EXPECT_EQ(At(image, 199, 40), ColorToRGB(look.sideLine));
        EXPECT_EQ(At(image, 100, 79), ColorToRGB(look.sideLine));
    } else {
        // Reached by ptNone: the switches are on, yet the edge pixels must show the background.
        EXPECT_EQ(At(image, 0, 40), ColorToRGB(look.background));
        EXPECT_EQ(At(image, 100, 79), ColorToRGB(look.background));
    }
    // The caption sits whole in the band.
    bvtest::ExpectTextWhollyInside(image, QRect(0, 0, 200, band), &panel, bvtest::HeaderCaptionFont(look.theme),
                                   "Header");
    // A second paint changes nothing.
    const int height = panel.MyHeaderHeight();
    const TColor color = panel.Color();
    // Painting writes the height and the colour back to the panel, so a paint that started from
    // its own results could drift. The picture and both values have to be stable after the first
    // one.
    EXPECT_EQ(Grab(&panel), image);
    EXPECT_EQ(panel.MyHeaderHeight(), height);
    EXPECT_EQ(panel.Color(), color);
}

// The look's name becomes part of the test name, so it must be unique in kLooks and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllLooks, QVPanelLooks, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QVPanel, DashCaptionDrawsBandAndLineWithoutText) {
    TQVPanel panel;
    panel.resize(200, 80);
    panel.SetMyTheme(ptWizard);
    panel.SetMyHeaderCaption("-");
    const QImage image = Grab(&panel);
    bvtest::SaveScreenshot(&panel, "dash");
    const int band = ScaleForDpi(28);
    for (int y = 0; y < band; ++y) {
        // With no text expected, each pixel of the band can be held against the gradient. ASSERT
        // ends the test at the first wrong pixel instead of reporting up to 200 * 28 of them.
        for (int x = 0; x < 200; ++x) ASSERT_EQ(At(image, x, y), Mix(0xFDF8F1, 0xE9D0B9, y, band)) << x << "," << y;
    }
    EXPECT_EQ(At(image, 100, band), ColorToRGB(DarkerColor(clBtnFace, 50)));
}

TEST(QVPanel, EmptyCaptionDrawsNeitherBandNorLineNorFrame) {
    for (TQVPanelTheme theme : {ptWizard, ptGroupBox, ptHeader}) {
        TQVPanel panel;
        panel.resize(200, 80);
        panel.SetMyTheme(theme);
        const QImage image = Grab(&panel);
        bvtest::SaveScreenshot(&panel, "empty_" + std::to_string(static_cast<int>(theme)));
        // Read after the grab: until the first paint the colour may still be clDefault, which is
        // no colour to compare with.
        const TColor face = ColorToRGB(panel.Color());
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 200; ++x) ASSERT_EQ(At(image, x, y), face) << x << "," << y;
        }
    }
}

TEST(QVPanel, HeaderHeightOutsideItsRangeBecomes28) {
    // The range is 16 to 200, both ends included. A value outside it falls back to 28 and not to
    // the nearer limit: 15 and 201 both become 28, while 16 and 200 are kept.
    const std::pair<int, int> cases[] = {{10, 28}, {300, 28}, {15, 28}, {201, 28}, {16, 16}, {200, 200}, {40, 40}};
    for (const auto& [given, stored] : cases) {
        TQVPanel panel;
        panel.SetMyHeaderHeight(given);
        EXPECT_EQ(panel.MyHeaderHeight(), stored) << given;
    }
}

TEST(QVPanel, WizardHeadersTakeTheirHeightFromThePanel) {
    TQVPanel header;
    header.resize(200, 50);
    header.SetMyTheme(ptWizardHeader);
    header.SetMyHeaderCaption("Header");
    // The image is dropped; the grab is here for its paint, which sets the header height.
    Grab(&header);
    // This look has a line under its band, so one of the 50 rows is kept for it. ptWizardHeader2
    // below has no such line and takes all 50, even without a caption.
    EXPECT_EQ(header.MyHeaderHeight(), 49);

    TQVPanel header2;
    header2.resize(200, 50);
    header2.SetMyTheme(ptWizardHeader2);
    Grab(&header2);
    EXPECT_EQ(header2.MyHeaderHeight(), 50);

    // And the setter sizes the panel.
    header.SetMyHeaderHeight(60);
    // The same sum the other way round: 60 for the band plus 1 for the line. Without the line the
    // panel gets exactly 60.
    EXPECT_EQ(header.height(), 61);
    header2.SetMyHeaderHeight(60);
    EXPECT_EQ(header2.height(), 60);
}

TEST(QVPanel, NoneKeepsItsColorAndNeverDrawsSideLines) {
    TQVPanel panel;
    panel.resize(100, 40);
    panel.SetMyThemeLineLeft(true);
    panel.SetMyThemeLineBottom(true);
    EXPECT_EQ(panel.BorderWidth(), 1);
    // The colour starts as clDefault and is replaced by the inherited one at the first paint, so
    // the order of these checks around the grab matters.
    EXPECT_EQ(panel.Color(), clDefault);
    QImage image = Grab(&panel);
    EXPECT_EQ(panel.Color(), clBtnFace);
    EXPECT_EQ(At(image, 0, 20), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(image, 50, 39), ColorToRGB(clBtnFace));

    panel.SetColor(0x123456);
    image = Grab(&panel);
    // A colour set by hand is not replaced by the inherited one when the panel paints.
    EXPECT_EQ(panel.Color(), 0x123456u);
    EXPECT_EQ(At(image, 0, 20), 0x123456u);
    EXPECT_EQ(At(image, 50, 20), 0x123456u);
}

TEST(QVPanel, InheritedColourComesFromAQVPanelOrATabSheet) {
    TQVPanel outer;
    outer.resize(300, 200);
    outer.SetMyTheme(ptBlue);
    auto* inner = new TQVPanel(&outer);
    inner->setGeometry(10, 10, 100, 50);
    inner->SetMyTheme(ptHeader);
    // Grabbing the outer panel paints it before its child, so its ptBlue background is settled
    // when the inner panel looks for a colour to inherit.
    Grab(&outer);
    EXPECT_EQ(inner->Color(), 0xEDE4DEu);

    TQVPageControl pages;
    pages.Setaaa_ThemeUser(true);
    auto* sheet = new TQVTabSheet(&pages);
    auto* onSheet = new TQVPanel(sheet);
    onSheet->resize(100, 50);
    onSheet->SetMyTheme(ptWindows);
    Grab(onSheet);
    EXPECT_EQ(onSheet->Color(), 0xF8F8F8u);
    // With these four switches off the sheet offers no colour of its own, and the next paint must
    // go back to clBtnFace instead of keeping the 0xF8F8F8 found before.
    pages.Setaaa_ThemeUser(false);
    pages.Setaaa_ThemeXP(false);
    pages.Setaaa_ThemeWindows(false);
    pages.SetmyBackgroundWinColor(false);
    Grab(onSheet);
    EXPECT_EQ(onSheet->Color(), clBtnFace);
}

TEST(QVPanel, LongCaptionEndsInAnEllipsisAtAWord) {
    const QString caption = "A header caption far too long for the narrow panel it sits on";
    TQVPanel panel;
    panel.resize(200, 40);
    panel.SetMyTheme(ptWizard);
    panel.SetMyHeaderCaption(caption);
    const QImage image = Grab(&panel);
    bvtest::SaveScreenshot(&panel, "long");

    // What the caption should become in the caption font.
    TCanvas measuring = TCanvas::Measuring(&panel);
    measuring.Font.Name = GetDefaultFontName();
    measuring.Font.Size = GetDefaultFontSize();
    measuring.Font.Style = fsBold;
    // The caption has the panel's 200 pixels less 8 units. The canvas must have the caption's bold
    // font by now, or the cut would fall at another word.
    const std::string cut = ElideAtWord(measuring, caption.toStdString(), 200 - ScaleForDpi(8));
    ASSERT_TRUE(cut.ends_with("...")) << cut;
    const std::string kept = cut.substr(0, cut.size() - 3);
    // The space after `kept` proves that the cut fell at the end of a word: "A header caption
    // far..." would pass because the caption goes on with " too".
    ASSERT_TRUE(caption.toStdString().starts_with(kept + " ")) << cut;

    TQVPanel same;
    same.resize(200, 40);
    same.SetMyTheme(ptWizard);
    same.SetMyHeaderCaption(QString::fromStdString(cut));
    // A panel given the already shortened text must paint the same picture, which shows where the
    // first panel cut its caption without asking it.
    EXPECT_EQ(Grab(&same), image);
}

// The leftmost column of text in the band: a pixel in neither of the two
// colours the band is drawn in; -1 when none.
int LeftmostText(const QImage& image, int bandHeight, TColor face, TColor line) {
    // Columns form the outer loop, so the first hit is the leftmost one. Smoothed letter edges
    // count as text too, since they match neither colour.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < bandHeight; ++y) {
            const TColor c = At(image, x, y);
            if (c != face && c != line) return x;
        }
    }
    return -1;
}

// Whether the text pixels of the band are blue (the enabled caption colour
// $9B5C3E) or grey (clGrayText).
bool TextIsBlue(const QImage& image, int bandHeight, TColor face, TColor line) {
    // The pixels vote, because smoothing gives letters many shades. The full caption colour has
    // blue 155 against red 62 and counts as blue; a grey has equal channels and does not. The
    // margin of 16 keeps small colour fringes from counting.
    int blue = 0;
    int grey = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < bandHeight; ++y) {
            const TColor c = At(image, x, y);
            if (c == face || c == line) continue;
            (Blue(c) > Red(c) + 16 ? blue : grey) += 1;
        }
    }
    // A tie, or a band without text, gives false.
    return blue > grey;
}

TEST(QVGroupBox, ThemeHeaderShowsAFlatBandAndABoldCaptionAtTwoUnits) {
    TQVGroupBox box;
    box.resize(200, 80);
    box.SetCaption("Header");
    box.Setaaa_ThemeHeader(true);
    // The caption and the header switch are set before Loaded, and the theme is checked after it.
    box.Loaded();
    EXPECT_EQ(box.MyTheme(), ptHeader);
    EXPECT_EQ(box.Caption(), "Header");
    // The qualified call reads the base class's own caption, which has to be empty although the
    // box reports "Header".
    EXPECT_TRUE(box.TPanel::Caption().isEmpty());
    const QImage image = Grab(&box);
    bvtest::SaveScreenshot(&box, "theme_header");
    const int band = ScaleForDpi(box.MyHeaderHeight());
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_EQ(At(image, 150, 0), face);
    EXPECT_EQ(At(image, 150, band - 1), face);
    EXPECT_EQ(At(image, 150, band), ColorToRGB(DarkerColor(clBtnFace, 30)));
    EXPECT_EQ(At(image, 0, band / 2), face);  // no frame

    // The band is flat, so its one colour is passed for both arguments.
    const int left = LeftmostText(image, band, face, face);
    EXPECT_TRUE(TextIsBlue(image, band, face, face));
    EXPECT_GE(left, ScaleForDpi(2));
    EXPECT_LT(left, ScaleForDpi(10));
    // Bold: the caption is as wide as the bold measure, not the plain one.
    TCanvas measuring = TCanvas::Measuring(&box);
    measuring.Font.Name = GetDefaultFontName();
    measuring.Font.Size = GetDefaultFontSize();
    const int plain = measuring.TextWidth("Header");
    measuring.Font.Style = fsBold;
    const int bold = measuring.TextWidth("Header");
    // The two widths must differ enough for the halfway test at the end to tell them apart.
    ASSERT_GT(bold, plain + 2);
    int right = left;
    for (int x = left; x < 200; ++x) {
        for (int y = 0; y < band; ++y) {
            // x only grows, so the last column written is the rightmost one with text.
            if (At(image, x, y) != face) right = x;
        }
    }
    // The drawn width must pass the midpoint of the two measures: with 40 plain and 46 bold it has
    // to exceed 43. That leaves room for the blank margins of the outer letters.
    EXPECT_GT(right - left + 1, plain + (bold - plain) / 2);
}

TEST(QVGroupBox, WithoutThemeHeaderAFrameWithTheCaptionInItsGapAtTenUnits) {
    TQVGroupBox box;
    box.resize(200, 80);
    box.SetCaption("Header");
    box.Loaded();
    EXPECT_EQ(box.MyTheme(), ptGroupBox);
    const QImage image = Grab(&box);
    bvtest::SaveScreenshot(&box, "frame");
    const int band = ScaleForDpi(box.MyHeaderHeight());
    // The frame's top edge runs through the middle of the band, level with the caption: row 14 for
    // a band of 28.
    const int y = band / 2;
    const TColor frame = ColorToRGB(DarkerColor(clBtnFace, 30));
    const int s2 = ScaleForDpi(2);
    EXPECT_EQ(At(image, 0, 50), frame);
    EXPECT_EQ(At(image, 199, 50), frame);
    EXPECT_EQ(At(image, 100, 79), frame);
    EXPECT_EQ(At(image, s2, y), frame);
    EXPECT_EQ(At(image, 190, y), frame);
    // Cut corners: the corner pixels stay empty.
    EXPECT_EQ(At(image, 0, 79), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(image, 199, y), ColorToRGB(clBtnFace));
    // The gap holds the caption starting at 10 units.
    const TColor face = ColorToRGB(clBtnFace);
    // The frame colour is passed as well, or the top edge beside the caption would be taken for
    // text.
    const int left = LeftmostText(image, band, face, frame);
    EXPECT_GE(left, ScaleForDpi(10));
    EXPECT_LT(left, ScaleForDpi(14));
    EXPECT_TRUE(TextIsBlue(image, band, face, frame));
    // The gap opens 2 units before the caption. At a scale of 1, column 7 is still frame and
    // column 8 is not.
    EXPECT_EQ(At(image, ScaleForDpi(10) - s2 - 1, y), frame);
    EXPECT_NE(At(image, ScaleForDpi(10) - s2, y), frame);

    box.setEnabled(false);
    const QImage disabled = Grab(&box);
    bvtest::SaveScreenshot(&box, "frame_disabled");
    // Disabling changes the caption from blue to grey, while its left limit stays the same.
    EXPECT_FALSE(TextIsBlue(disabled, band, face, frame));
    EXPECT_GE(LeftmostText(disabled, band, face, frame), ScaleForDpi(10));
}

}  // namespace

// The test has its own main because a QApplication must exist before the first widget is made and
// must outlive the last one.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "qv_panel_test.moc"
