// The self-drawn tool button: faces by look and state read back from
// grabs, caption-button glyphs, the disabled look, image placement, caption
// ellipsis, the click rule and the image list's lifetime.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "controls/qv_tool_button.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/text_drawing.h"
#include "support/screenshots.h"

namespace {

// Red is the low byte, so this is QColor(0xC8, 0xD0, 0xE0). A pixel that still reads this value
// was left unpainted by the button.
constexpr TColor kParentColor = 0xE0D0C8;

TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

// A parent in a colour of its own, so a button that draws no face shows it.
class ToolButtonTest : public ::testing::Test {
protected:
    // Each test gets a new parent and button. The parent owns the button, so button_ is a plain
    // pointer that is valid as long as parent_ lives.
    void SetUp() override {
        parent_ = std::make_unique<QWidget>();
        parent_->resize(200, 60);
        QPalette palette = parent_->palette();
        palette.setColor(QPalette::Window, ColorToQColor(kParentColor));
        parent_->setPalette(palette);
        parent_->setAutoFillBackground(true);
        button_ = new TQVToolButton(parent_.get());
        button_->move(10, 10);
        parent_->show();
    }

    // The button as it shows on its parent.
    QImage Grab(const std::string& name) {
        bvtest::SaveScreenshot(parent_.get(), name);
        // Grabs the parent cropped to the button, not the button alone, so the parent's colour
        // shows wherever no face is drawn. Coordinates in the result are the button's own, with
        // (0, 0) at its corner.
        return parent_->grab(button_->geometry()).toImage();
    }

    // Sends the event directly, so the result does not depend on where the real cursor is. The
    // button stays hot until a Leave event is sent, which FaceByLookAndState does after each case.
    void Enter() {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button_, &enter);
    }

    std::unique_ptr<QWidget> parent_;
    TQVToolButton* button_ = nullptr;
};

TEST_F(ToolButtonTest, ToolbarLookShowsItsFaceOnlyWhenHotOrPressed) {
    button_->SetMyTheme(TQVToolButtonTheme::tbtToolbar);
    button_->resize(60, 24);
    EXPECT_TRUE(button_->ParentBackground());

    QImage idle = Grab("idle");
    EXPECT_EQ(At(idle, 0, 0), kParentColor);
    EXPECT_EQ(At(idle, 30, 2), kParentColor);

    Enter();
    QImage hot = Grab("hot");
    EXPECT_EQ(At(hot, 0, 0), 0xD77800u);
    EXPECT_EQ(At(hot, 59, 23), 0xD77800u);
    EXPECT_EQ(At(hot, 1, 1), 0xF7E3CBu);
    EXPECT_EQ(At(hot, 30, 22), 0xF7E3CBu);

    // The border keeps its hot colour while pressed and only the face inside changes, from
    // 0xF7E3CB to 0xFFEED0. The points (1, 1) and (58, 22) are the innermost corners next to the
    // border.
    QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_TRUE(button_->IsPressed());
    QImage pressed = Grab("pressed");
    EXPECT_EQ(At(pressed, 0, 0), 0xD77800u);
    EXPECT_EQ(At(pressed, 1, 1), 0xFFEED0u);
    EXPECT_EQ(At(pressed, 58, 22), 0xFFEED0u);
    QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_FALSE(button_->IsPressed());
}

TEST_F(ToolButtonTest, TitleBarCloseButtonTurnsRedWithALightCrossUnderTheMouse) {
    button_->SetMyTheme(TQVToolButtonTheme::tbtFormTitleBar);
    button_->SetMyCloseButton(true);
    button_->resize(45, 30);
    QImage idle = Grab("idle");
    EXPECT_EQ(At(idle, 1, 1), kParentColor);

    Enter();
    QImage hot = Grab("hot");
    EXPECT_EQ(At(hot, 0, 0), 0x1C2BC4u);
    EXPECT_EQ(At(hot, 44, 29), 0x1C2BC4u);
    // The centre of the cross: the glyph box starts at W/2 - s/2 - 1.
    const int s = ScaleForDpi(6);
    // With s = 6 the box starts at 22 - 3 - 1 = 18 across and 15 - 3 - 1 = 11 down. The points
    // checked are then the centre (21, 14) and the two left ends (18, 11) and (18, 17).
    const int x = 45 / 2 - s / 2 - 1;
    const int y = 30 / 2 - s / 2 - 1;
    EXPECT_EQ(At(hot, x + s / 2, y + s / 2), 0xF0F0F0u);
    EXPECT_EQ(At(hot, x, y), 0xF0F0F0u);
    EXPECT_EQ(At(hot, x, y + s), 0xF0F0F0u);
    int cross = 0;
    for (int py = 0; py < hot.height(); ++py)
        for (int px = 0; px < hot.width(); ++px) cross += At(hot, px, py) == 0xF0F0F0u ? 1 : 0;
    // With s = 6 each diagonal has 7 pixels and the two share the centre, so hairlines would give
    // only 13. Asking for 14 requires strokes a little heavier than that.
    EXPECT_GE(cross, 2 * (s + 1));
}

TEST_F(ToolButtonTest, DisabledTaskDialogButtonIsFlatWithGreyText) {
    button_->SetMyTheme(TQVToolButtonTheme::tbtTaskDialog);
    button_->SetCaption("Disabled");
    button_->resize(120, 25);
    button_->setEnabled(false);
    EXPECT_FALSE(button_->ParentBackground());
    QImage image = Grab("disabled");
    EXPECT_EQ(At(image, 0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, 119, 24), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, 119, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(image, 5, 12), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(image, 118, 12), ColorToRGB(clBtnFace));
    // Inside, only the face and the text's grey (and its blends between).
    int darkest = 255;
    for (int py = 1; py < 24; ++py)
        for (int px = 1; px < 119; ++px) {
            const TColor c = At(image, px, py);
            // Equal channels rule out a coloured face as well as the coloured fringes of subpixel
            // text smoothing. ASSERT ends the test at the first bad pixel instead of reporting
            // thousands.
            ASSERT_TRUE(Red(c) == Green(c) && Green(c) == Blue(c)) << px << "," << py;
            ASSERT_GE(Red(c), 0x80);
            darkest = std::min(darkest, Red(c));
        }
    // The loop only proves that nothing is darker than 0x80. Reaching exactly 0x80 shows that the
    // text was really drawn, in its full grey.
    EXPECT_EQ(darkest, 0x80);
}

TEST_F(ToolButtonTest, FaceByLookAndState) {
    // Silver and blue show a gradient face even idle; the lines of the face
    // run from the mix at 0.8 towards the one at 0.4, lightened above the
    // middle.
    struct Case {
        TQVToolButtonTheme theme;
        bool hot;
        TFaceColors colors;
    };
    const Case cases[] = {
        {TQVToolButtonTheme::tbtSilver, false, {0xF0E0DA, 0xFFFFFF, 0xC0C0C0}},
        {TQVToolButtonTheme::tbtSilver, true, {0x25A5F1, 0xFFFFFF, 0x7ABAF3}},
        {TQVToolButtonTheme::tbtBlue, true, {0xD2A58E, 0xFFFFFF, 0xC08463}},
        {TQVToolButtonTheme::tbtTaskDialog, true, {0xFDE0C8, 0xFFFCFA, 0xE0C0A0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        button_->SetMyTheme(c.theme);
        button_->resize(80, 25);
        if (c.hot) Enter();
        QImage image = Grab("face");
        EXPECT_EQ(At(image, 0, 0), c.colors.Border);
        // The last argument is the share of the second colour: 0.0 gives the first and 1.0 the
        // second. So c1 is four fifths Bottom, and c2 lies closer to Top.
        const TColor c1 = MixColors(c.colors.Top, c.colors.Bottom, 0.8);
        const TColor c2 = MixColors(c.colors.Top, c.colors.Bottom, 0.4);
        // Shrunk height 23: h = 11; row 20 is below the middle, row 4 above.
        EXPECT_EQ(At(image, 2, 20), MixColors(c1, c2, 20.0 / 22));
        // Row 4 is mixed twice: 4/22 of the way from c1 to c2, as for any line, and then 4/22
        // towards white. Row 20 is past the middle at 11 and gets only the first mix.
        EXPECT_EQ(At(image, 2, 4), MixColors(MixColors(c1, c2, 4.0 / 22), clWhite, 4.0 / 22));
        // The same button serves all the cases, so it has to leave the hot state here; otherwise
        // an idle case following a hot one would be painted hot.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button_, &leave);
    }
}

TEST_F(ToolButtonTest, ImageWithoutCaptionIsCentred) {
    TImageList images(16, 16);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The list is local and dies before the fixture's button. The button lets go of a destroyed
    // list, as DestroyedImageListIsForgotten checks.
    images.Add(red);
    button_->SetMyTheme(TQVToolButtonTheme::tbtToolbar);
    button_->resize(120, 25);
    button_->SetImages(&images);
    button_->SetImageIndex(0);
    QImage image = Grab("centred");
    // Bounding box of the pure red pixels. The start values lie outside the picture, so an image
    // that was not drawn gives left = 1000 and fails.
    int left = 1000, top = 1000, right = -1, bottom = -1;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            if (At(image, px, py) == clRed) {
                left = std::min(left, px);
                top = std::min(top, py);
                right = std::max(right, px);
                bottom = std::max(bottom, py);
            }
    EXPECT_EQ(left, (120 - 16) / 2);
    // An odd remainder is cut off: (25 - 16) / 2 is 4, leaving 4 rows above the image and 5 below.
    EXPECT_EQ(top, (25 - 16) / 2);
    EXPECT_EQ(right - left + 1, 16);
    EXPECT_EQ(bottom - top + 1, 16);

    // Disabled, the image is an imprint of the parent's colour, still in
    // its place.
    button_->setEnabled(false);
    QImage disabled = Grab("disabled");
    EXPECT_NE(At(disabled, 60, 12), kParentColor);
    // The image covers columns 52 to 67, so column 51 is the first one left of it. It must keep
    // the parent's colour, which shows that the imprint has not spread or moved to the left.
    EXPECT_EQ(At(disabled, 60 - 9, 12), kParentColor);
    button_->setEnabled(true);

    // With a caption the image moves to S(5).
    button_->SetCaption("Text");
    QImage withCaption = Grab("with_caption");
    EXPECT_EQ(At(withCaption, ScaleForDpi(5), 4), clRed);
    EXPECT_NE(At(withCaption, ScaleForDpi(5) - 1, 4), clRed);
}

TEST_F(ToolButtonTest, LongCaptionEndsAtAWordWithAnEllipsis) {
    button_->SetMyTheme(TQVToolButtonTheme::tbtToolbar);
    button_->SetCaption("Alpha Beta Gamma Delta");
    button_->update();
    Grab("font");  // the first paint settles the font

    TCanvas measure = TCanvas::Measuring(button_);
    measure.Font = FromQFont(button_->font());
    const int room = measure.TextWidth("Alpha Beta...") + 2;
    // Guards the choice of width: if the text with one more word also fitted, the button would
    // rightly show that, and the expected picture below would be wrong for this font.
    ASSERT_LT(room, measure.TextWidth("Alpha Beta Gamma..."));
    // The caption starts ScaleForDpi(10) from the left, so this width leaves it exactly room, two
    // pixels more than the shortened text needs.
    const int w = ScaleForDpi(10) + room;
    button_->resize(w, 25);
    QImage image = Grab("ellipsis");

    // The same text drawn by hand on the parent's colour.
    QImage expected(w, 25, QImage::Format_ARGB32);
    expected.fill(ColorToQColor(kParentColor));
    {
        QPainter painter(&expected);
        TCanvas canvas(&painter, expected.rect());
        canvas.Font = measure.Font;
        // A clear brush draws the letters alone, without filling a box behind them, so the
        // parent's colour stays around them as it does on a button without a face.
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.TextOut(ScaleForDpi(10), (25 - canvas.TextHeight("A")) / 2, "Alpha Beta...");
    }
    bvtest::SaveScreenshot(expected, "expected");
    // QImage compares unequal when the formats differ, so both are converted first. The match is
    // exact to the pixel and covers font, position and the place of the cut.
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ToolButtonTest, ClickIsAReleaseInside) {
    QSignalSpy clicks(button_, &QAbstractButton::clicked);
    QTest::mouseClick(button_, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(20, 10));
    // The release goes to the button itself but at a point that must lie outside it. The count
    // stays at 1, and the button must still come up.
    QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button_->IsPressed());
}

TEST_F(ToolButtonTest, DestroyedImageListIsForgotten) {
    auto images = std::make_unique<TImageList>(16, 16);
    // Held by a unique_ptr so that the list can be destroyed in the middle of the test while the
    // button still refers to it. Along with the pointer the image index is reset, from 2 to -1.
    button_->SetImages(images.get());
    button_->SetImageIndex(2);
    images.reset();
    EXPECT_EQ(button_->Images(), nullptr);
    EXPECT_EQ(button_->ImageIndex(), -1);
    Grab("after");  // paints without the list
}

TEST(MixColorsTest, RoundsHalvesToEvenAndResolvesSystemColours) {
    EXPECT_EQ(MixColors(clBlack, 0x0000FF, 0.5), 0x000080u);  // 127.5
    // This half tells the rounding rules apart: 126.5 goes to the even 126, 0x7E, where rounding
    // up would give 0x7F. 127.5 gives 0x80 under both rules.
    EXPECT_EQ(MixColors(clBlack, 0x0000FD, 0.5), 0x00007Eu);  // 126.5
    EXPECT_EQ(MixColors(0x102030, 0x302010, 0.25), 0x182028u);
    EXPECT_EQ(MixColors(clBtnFace, clWhite, 0.0), 0xF0F0F0u);
    EXPECT_EQ(MixColors(clBtnFace, clBtnShadow, 1.0), 0xA0A0A0u);
}

TEST_F(ToolButtonTest, ThemeDecidesParentBackground) {
    using enum TQVToolButtonTheme;
    for (auto theme : {tbtSilver, tbtBlue, tbtTaskDialog, tbtToolbar, tbtCloseButton, tbtFormTitleBar}) {
        button_->SetMyTheme(theme);
        EXPECT_EQ(button_->ParentBackground(),
                  theme == tbtToolbar || theme == tbtCloseButton || theme == tbtFormTitleBar);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Called before any widget exists. The tests compare clBtnFace and clBtnShadow with the fixed
    // values 0xF0F0F0 and 0xA0A0A0.
    ApplyLightPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
