// The status bar: the line docked at the bottom in its fixed height and
// look, its text in the header, and the panels inside a line.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "controls/align.h"
#include "controls/qv_status_bar.h"
#include "foundation/canvas.h"
#include "small_controls_gallery.h"
#include "support/screenshots.h"

namespace {

using enum TAlign;

// Builds status lines and the panels inside them, and checks where they dock, how they look and
// where their text goes. Properties are set first and Loaded is called afterwards, since Loaded
// applies the fixed layout over them. Whether a bar acts as a line or as a panel depends on the
// Setaaa_IsStatusPanel switch and on its parent, and changing the switch later applies the other
// layout at once.
TEST(StatusBar, NewLineDocksAtTheBottomInTheStatusLook) {
    QWidget form;
    form.resize(300, 200);
    auto* line = new TQVStatusBar(&form);
    line->SetMyTheme(TQVPanelTheme::ptBlue);
    line->SetMyThemeLineUpper(true);
    line->SetMyThemeLineLeft(true);
    line->SetMyThemeLineRight(true);
    line->SetMyThemeLineBottom(true);
    // The theme, the four lines and this size all differ from the status look, so the checks below
    // show that Loaded and the docking replace them.
    line->resize(100, 40);
    line->Loaded();
    form.show();
    EXPECT_EQ(GetAlign(line), alBottom);
    // The form is 200 high, so a line of 23 starts at 200 - 23 = 177 and takes the form's width.
    EXPECT_EQ(line->geometry(), QRect(0, 177, 300, 23));
    EXPECT_EQ(line->MyTheme(), TQVPanelTheme::ptStatusbar);
    EXPECT_FALSE(line->MyThemeLineUpper());
    EXPECT_FALSE(line->MyThemeLineLeft());
    EXPECT_FALSE(line->MyThemeLineRight());
    EXPECT_FALSE(line->MyThemeLineBottom());
    // The form grows: the line stays at the bottom, 23 high.
    form.resize(320, 260);
    EXPECT_EQ(line->geometry(), QRect(0, 237, 320, 23));
    bvtest::SaveScreenshot(&form, "form");
}

TEST(StatusBar, TextShowsAsTheHeaderCaptionOnly) {
    QWidget form;
    form.resize(300, 100);
    auto* line = new TQVStatusBar(&form);
    // A caption that must be gone after Loaded: the base class's caption is expected to be empty,
    // with the text in the header alone.
    line->SetCaption("StatusBar1");
    line->SetText("Ready");
    line->Loaded();
    form.show();
    EXPECT_EQ(line->Text(), "Ready");
    EXPECT_EQ(line->MyHeaderCaption(), "Ready");
    EXPECT_EQ(line->TPanel::Caption(), "");
    // The text is drawn in clWindowText over the line's face.
    const QImage image = line->grab().toImage();
    bvtest::SaveScreenshot(line, "ready");
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += QColorToColor(image.pixelColor(x, y)) == ColorToRGB(clWindowText) ? 1 : 0;
    // Counts pixels in the exact text colour; smoothed edges are not counted. Asking for more than
    // 10 keeps a few stray pixels from passing as text.
    EXPECT_GT(ink, 10);
    line->SetText("");
    EXPECT_EQ(line->MyHeaderCaption(), "");
}

// The panel's alignment before Loaded and the one expected after it.
struct PanelCase {
    TAlign before;
    TAlign after;
};

TEST(StatusBar, PanelsInALineDockLeftUnlessLeftRightOrClient) {
    // Left, right and client are kept; none, top and bottom turn into left.
    const PanelCase cases[] = {{alNone, alLeft}, {alTop, alLeft},    {alBottom, alLeft},
                               {alLeft, alLeft}, {alRight, alRight}, {alClient, alClient}};
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        QWidget form;
        form.resize(300, 100);
        auto* line = new TQVStatusBar(&form);
        auto* panel = new TQVStatusBar(line);
        panel->Setaaa_IsStatusPanel(true);
        panel->SetMyTheme(TQVPanelTheme::ptWhite);
        SetAlign(panel, c.before);
        // The outer line is loaded before its panel, and must still be docked at the bottom once
        // the panel has its own alignment.
        line->Loaded();
        panel->Loaded();
        EXPECT_EQ(GetAlign(panel), c.after);
        // A panel starts its text at 4, against the 8 read in the next test.
        EXPECT_EQ(panel->MyHeaderCaptionLeft(), 4);
        EXPECT_EQ(panel->MyTheme(), TQVPanelTheme::ptStatusbar);
        EXPECT_EQ(GetAlign(line), alBottom);
    }
}

TEST(StatusBar, APanelOutsideAStatusLineIsLeftAlone) {
    QWidget form;
    TQVPanel other(&form);
    // The parent is a plain TQVPanel and not a status line, so the panel switch must change
    // neither alignment, theme nor caption position.
    auto* panel = new TQVStatusBar(&other);
    SetAlign(panel, alTop);
    panel->SetMyTheme(TQVPanelTheme::ptWhite);
    panel->Setaaa_IsStatusPanel(true);
    panel->Loaded();
    EXPECT_EQ(GetAlign(panel), alTop);
    EXPECT_EQ(panel->MyTheme(), TQVPanelTheme::ptWhite);
    EXPECT_EQ(panel->MyHeaderCaptionLeft(), 8);
}

TEST(StatusBar, BecomingAPanelLaterAppliesThePanelLayout) {
    QWidget form;
    auto* line = new TQVStatusBar(&form);
    line->Loaded();
    auto* inner = new TQVStatusBar(line);
    inner->Loaded();
    // Created as a line, it docks at the bottom of the outer line.
    EXPECT_EQ(GetAlign(inner), alBottom);
    // No second Loaded is needed: the switch itself changes the alignment, in both directions.
    inner->Setaaa_IsStatusPanel(true);
    EXPECT_EQ(GetAlign(inner), alLeft);
    inner->Setaaa_IsStatusPanel(false);
    EXPECT_EQ(GetAlign(inner), alBottom);
    // The update switch reads False and applies the layout again.
    SetAlign(line, alTop);
    // Works as a command and not as a stored value: it puts the moved line back at the bottom and
    // still reads false afterwards.
    line->Setaaa_UPDATE(true);
    EXPECT_FALSE(line->aaa_UPDATE());
    EXPECT_EQ(GetAlign(line), alBottom);
}

TEST(StatusBar, Gallery) { bvtest::SaveStatusBarGallery(); }

}  // namespace

// The forms in these tests live on the stack inside RUN_ALL_TESTS, so the application made here
// outlives them.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
