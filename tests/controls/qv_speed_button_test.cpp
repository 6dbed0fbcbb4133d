// Speed and bitmap buttons: OnClick runs before the pop-up menu, which opens
// under the left edge or at the right; automatic widths; the checked frame
// and the drop-down arrow.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QPainter>
#include <QTest>

#include <memory>
#include <vector>

#include "controls/qv_bit_btn.h"
#include "controls/qv_speed_button.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/text_drawing.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace {

// Clicks and paints speed and bitmap buttons on a small form and checks their menus, widths,
// pictures and neighbours. The fixture owns the form, and the buttons and the menu are its
// children. Menu tests run through ExpectClickThenMenu, which records the order of events in
// g_events. Layout tests grab the button first, because its paint applies the automatic width and
// places the chained controls, and then compare geometry or pixels.
TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

class SpeedButtonTest : public ::testing::Test {
protected:
    // The form is shown before a test adds its button, so a button created later stays hidden
    // until it is shown itself or the form is grabbed.
    void SetUp() override {
        form_ = std::make_unique<QWidget>();
        form_->resize(300, 120);
        menu_ = new QMenu(form_.get());
        menu_->addAction(QStringLiteral("First"));
        menu_->addAction(QStringLiteral("Second"));
        form_->show();
    }
    // Runs before the fixture is destroyed, so a menu still open is closed before the form deletes
    // it.
    void TearDown() override { menu_->hide(); }

    // Owns the menu and the buttons too, through Qt's parent and child links.
    std::unique_ptr<QWidget> form_;
    // Not an owning pointer: the form deletes the menu.
    QMenu* menu_ = nullptr;
};

// The events seen, in order.
std::vector<std::string> g_events;

// Checks one click by mouse and one from code. `expectedAt` is in screen coordinates. The menu has
// to open without blocking, because the checks after the click run while it is still visible.
template <typename Button>
void ExpectClickThenMenu(Button* button, QMenu* menu, const QPoint& expectedAt) {
    // The list is shared by the tests in this file, so entries from an earlier one are dropped
    // first.
    g_events.clear();
    // The handler notes whether the menu is already visible, so a wrong order shows up in the
    // recorded text as well as in the sequence.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [menu] { g_events.push_back(menu->isVisible() ? "click after menu" : "click"); });
    QObject::connect(menu, &QMenu::aboutToShow, button, [] { g_events.push_back("menu"); });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(g_events, (std::vector<std::string>{"click", "menu"}));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), expectedAt);
    // Closed here so that the next click opens it afresh and aboutToShow fires again.
    menu->hide();

    // From code the same.
    g_events.clear();
    // The connections made above are still in place, so this click is recorded in the same way.
    button->Click();
    EXPECT_EQ(g_events, (std::vector<std::string>{"click", "menu"}));
    menu->hide();
}

TEST_F(SpeedButtonTest, PopupOnClickRunsOnClickFirstThenTheMenuUnderTheLeftEdge) {
    auto* button = new TQVSpeedButton(form_.get());
    button->setGeometry(20, 30, 90, 25);
    button->SetCaption("Menu");
    button->SetPopupMenu(menu_);
    button->SetMyPopupOnClick(true);
    // The button is 25 high, so y = 25 is the first row below it.
    ExpectClickThenMenu(button, menu_, button->mapToGlobal(QPoint(0, 25)));
    bvtest::SaveScreenshot(form_.get(), "form");
}

TEST_F(SpeedButtonTest, PopupOnRightOpensBesideTheArrow) {
    auto* button = new TQVSpeedButton(form_.get());
    button->setGeometry(20, 30, 90, 25);
    button->SetPopupMenu(menu_);
    button->SetMyPopupOnClick(true);
    button->SetMyPopupOnRight(true);
    // At a scale of 1 this is the point (75, 12) inside the button: 15 units in from the right
    // edge and half the height, rounded down.
    ExpectClickThenMenu(button, menu_, button->mapToGlobal(QPoint(90 - ScaleForDpi(15), 25 / 2)));
}

TEST_F(SpeedButtonTest, BitBtnPopupOnClickRunsOnClickFirst) {
    auto* button = new TQVBitBtn(form_.get());
    button->setGeometry(20, 30, 90, 25);
    button->SetCaption("Menu");
    button->SetPopupMenu(menu_);
    button->SetMyPopupOnClick(true);
    ExpectClickThenMenu(button, menu_, button->mapToGlobal(QPoint(0, 25)));
}

TEST_F(SpeedButtonTest, WithoutPopupOnClickNoMenuOpens) {
    auto* button = new TQVSpeedButton(form_.get());
    button->SetPopupMenu(menu_);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    // A menu is assigned but the click switch is not set, so the click must leave it closed.
    EXPECT_FALSE(menu_->isVisible());
}

int CaptionWidth(QWidget* button, const std::string& caption) {
    TCanvas canvas = TCanvas::Measuring(button);
    // Measured in the button's own font, so that the sum can match the width the button gives
    // itself.
    canvas.Font = FromQFont(button->font());
    return GetCaptionTextWidth(canvas, caption);
}

TEST_F(SpeedButtonTest, AutoSizeFollowsCaptionImageAndArrow) {
    TImageList images(16, 16);
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    images.Add(blue);

    auto* speed = new TQVSpeedButton(form_.get());
    speed->SetCaption("&Open file");
    speed->SetMyAutoSize(true);
    speed->show();
    // The automatic width is applied by the paint, so the width is read after a grab.
    speed->grab();
    // 16 units of room on either side of the caption.
    EXPECT_EQ(speed->width(), 2 * ScaleForDpi(16) + CaptionWidth(speed, "&Open file"));
    speed->SetMyShowDropDown(true);
    speed->SetImages(&images);
    speed->SetImageIndex(0);
    speed->grab();
    // At a scale of 1 this is the caption plus 92: 32 for the sides, 48 for the image and its
    // spacing, 12 for the arrow. The side room is a plain 16 here, unscaled, unlike the case
    // without an image.
    EXPECT_EQ(speed->width(), 2 * 16 + CaptionWidth(speed, "&Open file") + 2 * (ScaleForDpi(8) + 16) + ScaleForDpi(12));

    auto* bit = new TQVBitBtn(form_.get());
    bit->SetCaption("Save");
    bit->SetMyAutoSize(true);
    bit->move(0, 40);
    bit->show();
    bit->grab();
    EXPECT_EQ(bit->width(), 2 * ScaleForDpi(16) + CaptionWidth(bit, "Save"));
    bit->SetImages(&images);
    bit->SetImageIndex(0);
    bit->grab();
    // The caption plus 64: 32 for the sides, 16 for the image and 16 more beside it.
    EXPECT_EQ(bit->width(), 2 * 16 + CaptionWidth(bit, "Save") + 16 + 16);
    // A second paint must not widen the button again.
    const int settled = bit->width();
    bit->grab();
    EXPECT_EQ(bit->width(), settled);
    bvtest::SaveScreenshot(form_.get(), "form");
    // The picture: image and caption whole inside each automatic width, the
    // speed button's clear of its arrow's room.
    const QImage picture = form_->grab().toImage();
    // Two pixels are left out at each side to skip the button's edge, and the arrow's room is
    // taken off at the right.
    const QRect speedContent = speed->geometry().adjusted(2, 2, -ScaleForDpi(13) - 1, -2);
    EXPECT_TRUE(bvtest::InkInside(bvtest::InkOnRows(picture, speedContent), speedContent));
    const QRect bitContent = bit->geometry().adjusted(2, 2, -2, -2);
    EXPECT_TRUE(bvtest::InkInside(bvtest::InkOnRows(picture, bitContent), bitContent));
}

TEST_F(SpeedButtonTest, CheckedFrameAndDropDownArrow) {
    auto* button = new TQVSpeedButton(form_.get());
    button->setGeometry(10, 10, 80, 30);
    button->SetCaption("Pick");
    button->SetMyChecked(true);
    button->SetMyShowDropDown(true);
    button->show();
    const QImage image = button->grab().toImage();
    bvtest::SaveScreenshot(button, "checked");
    // The frame's middle line runs through (L + 2, T + 2) .. (R - 3, B - 3).
    EXPECT_EQ(At(image, 40, 2), 0xD77800u);
    // The image is 80 by 30, so the right and bottom lines are at 80 - 3 = 77 and 30 - 3 = 27.
    EXPECT_EQ(At(image, 77, 15), 0xD77800u);
    EXPECT_EQ(At(image, 40, 27), 0xD77800u);
    EXPECT_EQ(At(image, 2, 15), 0xD77800u);
    // The arrow: its top row 2c + 1 wide around cx = right - S(10).
    const int c = ScaleForDpi(3);
    // At a scale of 1, c is 3 and the top row is 15 + 3 - 1 - 3 = 14. The row spans columns 67 to
    // 73 around 70, and the arrow narrows to one pixel at row 17.
    const int top = 30 / 2 + c - c / 2 - c;
    const int cx = 80 - ScaleForDpi(10);
    for (int x = cx - c; x <= cx + c; ++x) EXPECT_EQ(At(image, x, top), ColorToRGB(clWindowText)) << x;
    EXPECT_EQ(At(image, cx, top + c), ColorToRGB(clWindowText));
    // The pixel beside the tip must differ, which tells a triangle from a solid block.
    EXPECT_NE(At(image, cx - 1, top + c), ColorToRGB(clWindowText));
}

// As the speed button it stands for, the button centres its image and its
// caption together, S(4) apart, the image first; the arrow does not move
// them.
TEST_F(SpeedButtonTest, ImageAndCaptionAreCentredTogether) {
    // The list takes the icon size for the current DPI, and the test image is made to match it.
    TImageList images(IconSizeForDpi(16), IconSizeForDpi(16));
    QImage blue(images.Width(), images.Height(), QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    images.Add(blue);
    // Run without and with the arrow: the same centring must hold both times.
    for (const bool arrow : {false, true}) {
        SCOPED_TRACE(arrow);
        auto* button = new TQVSpeedButton(form_.get());
        button->setGeometry(10, 10, ScaleForDpi(160), ScaleForDpi(25));
        button->SetCaption("Open file");
        button->SetImages(&images);
        button->SetImageIndex(0);
        button->SetMyShowDropDown(arrow);
        button->show();
        const QImage image = button->grab().toImage();
        bvtest::SaveScreenshot(image, arrow ? "image_caption_arrow" : "image_caption");
        const QRect inner = image.rect().adjusted(2, 2, -2, -2);
        // The image is a solid blue square, so the bounds of that colour are the bounds of the
        // image.
        const QRect square = bvtest::ColourBounds(image, inner, Qt::blue);
        EXPECT_EQ(square.size(), QSize(images.Width(), images.Height()));
        EXPECT_TRUE(bvtest::CentredDown(square, image.rect()));
        // The caption right of the image, where the arrow's room begins
        // at the latest.
        const QRect caption = bvtest::InkOn(
            image,
            QRect(square.right() + 1, inner.top(), inner.right() - ScaleForDpi(13) - square.right(), inner.height()));
        // QRect::right() is the last column inside, hence the - 1: with 50 and 55 there are 4
        // blank columns between. One pixel either way is allowed.
        EXPECT_GE(caption.left() - square.right() - 1, ScaleForDpi(4) - 1);
        EXPECT_LE(caption.left() - square.right() - 1, ScaleForDpi(4) + 1);
        // Centring is checked on the two rectangles joined, since neither part is centred by
        // itself.
        EXPECT_TRUE(bvtest::CentredAcross(square | caption, image.rect()));
        EXPECT_TRUE(bvtest::TextCentredDown(caption, image.rect(), button->font(), button->text()));
        // Taken off the form so that the next round's button stands alone at the same place.
        delete button;
    }
}

// The chain behind the button is laid out by the button's own paint, past
// an empty slot and after the automatic width.
template <typename Button>
void ExpectNextControlsPlaced(QWidget* form, const char* name) {
    SCOPED_TRACE(name);
    auto* button = new Button(form);
    button->setGeometry(20, 30, 90, 25);
    button->SetCaption("Chained");
    button->SetMyAutoSize(true);
    auto* first = new QSpinBox(form);
    first->setGeometry(0, 0, 50, 21);
    auto* third = new QLabel(QStringLiteral("after"), form);
    third->setGeometry(0, 0, 30, 11);
    button->SetMyNextControl1(first);
    // Slot 2 is left empty, so the chain has to step over it to reach the third control.
    button->SetMyNextControl3(third);
    button->show();
    first->show();
    third->show();
    button->grab();
    bvtest::SaveScreenshot(form, name);
    // Read after the grab, because the automatic width has replaced the 90 set above.
    const int right = button->x() + button->width();
    // If the width were still 90, the checks below could not tell placement before the resize from
    // placement after it.
    EXPECT_NE(button->width(), 90);
    // The middles are lined up with halves rounded down: 30 + 12 - 10 gives y = 32 for a height of
    // 21.
    EXPECT_EQ(first->geometry(), QRect(right + ScaleForDpi(5), 30 + 25 / 2 - 21 / 2, 50, 21));
    // Placed from the first control and not from the button: y is 32 + 10 - 5 = 37.
    EXPECT_EQ(third->geometry(), QRect(first->x() + 50 + ScaleForDpi(5), first->y() + 21 / 2 - 11 / 2, 30, 11));
    // Never enabled or disabled by the button.
    button->setEnabled(false);
    button->grab();
    EXPECT_TRUE(first->isEnabled());
    // The two neighbours belong to the form and stay until it is destroyed.
    delete button;
}

TEST_F(SpeedButtonTest, PaintPlacesTheNextControls) {
    ExpectNextControlsPlaced<TQVSpeedButton>(form_.get(), "speed");
    ExpectNextControlsPlaced<TQVBitBtn>(form_.get(), "bitbtn");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Called once the application exists and before the first test, so that what it sets holds for
    // all the buttons painted here.
    ApplyLightPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
