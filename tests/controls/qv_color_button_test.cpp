// The colour button and its palette: the click toggles the palette, a
// picked cell sets the colour and closes it without OnClick, colours outside
// the palette select nothing, the palette stays inside the form, and "More
// Colors..." takes Qt's colour dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

#include "controls/qv_color_button.h"
#include "controls/qv_link_label.h"
#include "foundation/dpi_scaling.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace {

// Reads one pixel as a TColor, which keeps red in the lowest byte: a pixel of QColor(0x12, 0x34,
// 0x56) comes back as 0x563412, and 0xFF0000 is pure blue.
TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

class ColorButtonTest : public ::testing::Test {
protected:
    // The form is shown before a test runs because a child counts as visible only while its
    // parents are, and the tests ask the palette's isVisible().
    void SetUp() override {
        form_ = std::make_unique<QWidget>();
        form_->resize(400, 300);
        button_ = new TQVColorButton(form_.get());
        button_->move(20, 20);
        form_->show();
    }

    std::unique_ptr<QWidget> form_;
    // A child of form_, which frees it; a test that deletes it earlier takes it out of the form's
    // children at the same time.
    TQVColorButton* button_ = nullptr;
};

TEST_F(ColorButtonTest, ShowsItsColourAndAnArrow) {
    EXPECT_EQ(button_->MyColor(), 0xFF0000u);
    EXPECT_EQ(button_->size(), QSize(60, 25));
    button_->SetMyColor(0x00CC99);
    QImage image = button_->grab().toImage();
    bvtest::SaveScreenshot(button_, "enabled");
    // At 96 ppi this is (8, 6), on the swatch's black outline; the next check reads (11, 12),
    // inside the swatch.
    EXPECT_EQ(At(image, ScaleForDpi(8), ScaleForDpi(6)), clBlack);
    EXPECT_EQ(At(image, ScaleForDpi(8) + 3, 12), 0x00CC99u);
    button_->setEnabled(false);
    image = button_->grab().toImage();
    bvtest::SaveScreenshot(button_, "disabled");
    // A disabled button hides its colour behind the shadow colour, so the same pixel must no
    // longer be 0x00CC99.
    EXPECT_EQ(At(image, ScaleForDpi(8) + 3, 12), ColorToRGB(clBtnShadow));
}

TEST_F(ColorButtonTest, ClickOpensAndClosesThePalette) {
    // Counts clicked signals over the whole test: opening and closing the palette must emit none.
    QSignalSpy clicks(button_, &QAbstractButton::clicked);
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(10, 10));
    TQVColorPanel* panel = button_->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The palette belongs to the form, not to the button, so it can extend beyond the button's own
    // rectangle.
    EXPECT_EQ(panel->parentWidget(), form_.get());
    // Below the button, left edges aligned.
    EXPECT_EQ(panel->geometry(), QRect(20, 45, ScaleForDpi(160), ScaleForDpi(100) + ScaleForDpi(25)));
    EXPECT_EQ(panel->SelectedIndex(), 13);  // $FF0000
    bvtest::SaveScreenshot(form_.get(), "open");
    // On the form's picture only the button and the palette under it.
    const QImage open = form_->grab().toImage();
    // At 96 ppi the united rectangle runs from (20, 20) and is 160 wide and 150 high; anything
    // painted elsewhere on the form makes the check fail.
    EXPECT_TRUE((button_->geometry() | panel->geometry())
                    .contains(bvtest::InkBounds(open, form_->palette().color(QPalette::Window))));
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(panel->isVisible());
    // Closing only hides the palette: the button keeps the same panel for the next opening.
    EXPECT_EQ(button_->Panel(), panel);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ColorButtonTest, PickingACellSetsTheColourAndClosesWithoutOnClick) {
    QSignalSpy clicks(button_, &QAbstractButton::clicked);
    button_->Click();
    TQVColorPanel* panel = button_->Panel();
    ASSERT_NE(panel, nullptr);
    const QImage open = panel->grab().toImage();
    bvtest::SaveScreenshot(panel, "palette");
    // The selected cell's highlight, and a swatch in its palette colour.
    const QRect selected = panel->CellRect(13);
    // One pixel inside the cell's corner lies on the highlight around the swatch; the cell's
    // centre, read below, lies on the swatch itself.
    EXPECT_EQ(At(open, selected.left() + 1, selected.top() + 1), ColorToRGB(clHighlight));
    const QRect pick = panel->CellRect(26);
    EXPECT_EQ(At(open, pick.center().x(), pick.center().y()), kColorPalette[26]);

    QTest::mouseClick(panel, Qt::LeftButton, {}, pick.center());
    EXPECT_EQ(button_->MyColor(), kColorPalette[26]);
    EXPECT_EQ(panel->SelectedIndex(), 26);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(clicks.count(), 0);

    // A click between the cells picks nothing and leaves the palette open.
    button_->Click();
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(2, 2));
    // The gap clears the selection, which was cell 26, but the button's colour is left as it was.
    EXPECT_EQ(panel->SelectedIndex(), -1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(button_->MyColor(), kColorPalette[26]);
}

TEST_F(ColorButtonTest, ColourOutsideThePaletteSelectsNoCell) {
    // The lookup gives -1 for a colour that is not in the palette; the 40 cells count from 0 for
    // black to 39 for white.
    EXPECT_EQ(ColorPaletteIndex(0x123456), -1);
    EXPECT_EQ(ColorPaletteIndex(0x000000), 0);
    EXPECT_EQ(ColorPaletteIndex(0xFFFFFF), 39);
    button_->Click();
    TQVColorPanel* panel = button_->Panel();
    // The palette is open here with the default colour's cell 13 selected, so the new colour has
    // to clear that selection at once, not at the next opening.
    button_->SetMyColor(0x123456);
    EXPECT_EQ(panel->SelectedIndex(), -1);
    const QImage image = panel->grab().toImage();
    bvtest::SaveScreenshot(panel, "none");
    for (int i = 0; i < 40; ++i) {
        const QRect cell = panel->CellRect(i);
        EXPECT_NE(At(image, cell.left() + 1, cell.top() + 1), ColorToRGB(clHighlight)) << i;
    }
    // Closed and opened again, the palette takes its selection from the button's colour and still
    // finds no cell.
    button_->Click();
    button_->Click();
    EXPECT_EQ(panel->SelectedIndex(), -1);
}

TEST_F(ColorButtonTest, NearTheBottomRightCornerThePaletteOpensAboveAndRightAligned) {
    // The button now covers x 330 to 390 and y 270 to 295. At 96 ppi a palette of 160 × 125 below
    // it would reach x 490 and y 420, outside the 400 × 300 form.
    button_->move(400 - 70, 300 - 30);
    button_->Click();
    TQVColorPanel* panel = button_->Panel();
    ASSERT_NE(panel, nullptr);
    const int w = ScaleForDpi(160);
    const int h = ScaleForDpi(100) + ScaleForDpi(25);
    // Right edges meet at 390 and the palette ends where the button starts, at 270: at 96 ppi that
    // is (230, 145), 160 × 125.
    EXPECT_EQ(panel->geometry(), QRect(330 + 60 - w, 295 - 25 - h, w, h));
    bvtest::SaveScreenshot(form_.get(), "corner");
    // On the form's picture the palette above the button, the button whole.
    const QImage corner = form_->grab().toImage();
    EXPECT_TRUE((button_->geometry() | panel->geometry())
                    .contains(bvtest::InkBounds(corner, form_->palette().color(QPalette::Window))));
    // The button must show as many pixels of its colour on the form as when drawn alone; fewer
    // would mean that the palette covers part of it.
    EXPECT_EQ(bvtest::CountExact(corner, button_->geometry(), ColorToQColor(0xFF0000)),
              bvtest::CountExact(button_->grab().toImage(), button_->rect(), ColorToQColor(0xFF0000)));
    // Keeps the comparison above from passing with no such pixel on either side.
    EXPECT_GT(bvtest::CountExact(corner, button_->geometry(), ColorToQColor(0xFF0000)), 0);
}

TEST_F(ColorButtonTest, MoreColorsTakesTheColourConfirmedInTheDialog) {
    button_->Click();
    TQVColorPanel* panel = button_->Panel();
    ASSERT_NE(panel, nullptr);
    panel->grab();  // places the link
    QLabel* link = panel->MoreColorsLink();
    EXPECT_EQ(link->text().contains(QStringLiteral("More Colors...")), true);
    // The link stands in a bottom strip of 25 scaled pixels, or of its own height when that is
    // larger, so it never runs past the lower edge. With a 17 pixel link at 96 ppi, y is 125 - 25
    // = 100.
    EXPECT_EQ(link->pos(), QPoint(ScaleForDpi(10), panel->height() - std::max(ScaleForDpi(25), link->height())));

    QString title;
    // Set up before the click, because the click does not return until the modal dialog is closed;
    // the timer fires inside the dialog's own event loop and answers it from there.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        bvtest::SaveScreenshot(dialog, "dialog");
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        // Ends the dialog's loop; without it the click below would never return.
        dialog->accept();
    });
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, link->height() / 2));
    EXPECT_EQ(title, QStringLiteral("More Colors"));
    EXPECT_EQ(button_->MyColor(), 0x563412u);
    EXPECT_FALSE(panel->isVisible());

    // Cancelled, the colour stays.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    // The confirmed colour closed the palette, so it is opened again before its link is clicked.
    button_->Click();
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, link->height() / 2));
    EXPECT_EQ(button_->MyColor(), 0x563412u);
}

TEST_F(ColorButtonTest, PaletteIsATabSheetPanelWithALinkLabel) {
    button_->Click();
    TQVColorPanel* panel = button_->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->MyTheme(), TQVPanelTheme::ptXPTabsheet);
    const QImage image = panel->grab().toImage();
    bvtest::SaveScreenshot(panel, "panel");
    const int w = image.width();
    const int h = image.height();
    // The four border lines around the themed face.
    EXPECT_EQ(At(image, w / 2, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, 0, h / 2), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, w - 1, h / 2), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, w / 2, h - 1), ColorToRGB(clBtnShadow));
    // Two pixels inside the border lines, where only the face is painted.
    EXPECT_EQ(At(image, w - 3, h - 3), 0xF8F8F8u);
    // The link in the link colour, underlined while idle.
    TQVLinkLabel* link = panel->MoreColorsLink();
    EXPECT_EQ(link->Caption(), QStringLiteral("More Colors..."));
    EXPECT_EQ(link->LinkColor(), 0xAA5500u);
    const QRect area = link->geometry();
    int linkPixels = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) linkPixels += At(image, x, y) == 0xAA5500u ? 1 : 0;
    }
    // A solid underline gives about one exact pixel for each column of the caption, while smoothed
    // letters blend many of theirs, so more than half the width speaks for the line.
    EXPECT_GT(linkPixels, area.width() / 2);
    // The link's caption whole on the palette.
    QFont underlined = link->font();
    underlined.setUnderline(true);
    // The reference is the same caption drawn alone, with the same font, colour and background, so
    // a cut or shifted edge on the palette shows as a difference.
    const QRect alone = bvtest::TextInkAt(underlined, link->Caption(), GetScreenPpi(), ColorToQColor(0xAA5500),
                                          image.pixelColor(w - 3, h - 3));
    EXPECT_TRUE(bvtest::TextWhole(bvtest::InkOn(image, area), alone));
}

TEST_F(ColorButtonTest, DestroyingTheButtonFreesItsPalette) {
    button_->Click();
    // The palette is the form's child, so deleting the button does not free it through Qt's
    // ownership; the button has to do it. The QPointer turns null once the panel is destroyed.
    QPointer<TQVColorPanel> panel = button_->Panel();
    delete button_;
    EXPECT_EQ(panel, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The tests compare exact system colours, so the palette is fixed before any widget is made.
    ApplyLightPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
