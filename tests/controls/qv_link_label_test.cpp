// The link label: its colours, underline and pointer by state, its widths
// with image and arrow, and the drop-down menu of choices.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "controls/qv_link_label.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/text_drawing.h"
#include "support/screenshots.h"

namespace {

QRgb Rgb(TColor c) { return ColorToQColor(c).rgb(); }

// The caption is measured in the font the widget has at the time of the call, so a test must set
// the font first.
int CaptionWidth(const QWidget* w, const std::string& caption) {
    TCanvas m = TCanvas::Measuring(w);
    m.Font = FromQFont(w->font());
    return GetCaptionTextWidth(m, caption);
}
int CaptionHeight(const QWidget* w) {
    TCanvas m = TCanvas::Measuring(w);
    m.Font = FromQFont(w->font());
    return m.TextHeight("Wg");
}

// The longest run of one colour in any row of the image.
int LongestRun(const QImage& image, QRgb colour) {
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            // Any other colour resets the run. A row with 2 matching pixels, a gap and 3 more
            // gives 3, not 5.
            run = image.pixel(x, y) == colour ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}
// Colours must match exactly, so the blended edge pixels of smoothed text are not counted.
int Count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

// The event is sent straight to the widget, so the hot state does not depend on where the real
// pointer is.
void Enter(QWidget* w) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}
void Leave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// The form owns the label. Its white background keeps the pixel checks independent of the
// desktop's palette.
class LinkLabel : public ::testing::Test {
protected:
    LinkLabel() {
        form_.resize(300, 80);
        form_.setAutoFillBackground(true);
        QPalette palette = form_.palette();
        palette.setColor(QPalette::Window, Qt::white);
        form_.setPalette(palette);
        label_ = new TQVLinkLabel(&form_);
        QFont font = label_->font();
        font.setPointSize(14);
        font.setBold(true);
        label_->setFont(font);
        label_->SetCaption("Home page");
        label_->move(10, 10);
        form_.show();
    }
    QImage Shot(const std::string& name) {
        QImage image = label_->grab().toImage();
        bvtest::SaveScreenshot(image, name);
        return image;
    }
    // An underline is a run of the colour about as long as the caption.
    bool Underlined(const QImage& image, TColor colour) const {
        // A caption 100 pixels wide needs an unbroken run of 80, far more than the stroke of a
        // letter gives.
        return LongestRun(image, Rgb(colour)) >= CaptionWidth(label_, "Home page") * 8 / 10;
    }

    QWidget form_;
    TQVLinkLabel* label_ = nullptr;
};

TEST_F(LinkLabel, ColoursUnderlineAndPointerFollowTheState) {
    const int caption = CaptionWidth(label_, "Home page");
    // A very narrow caption would lower the underline threshold so far that a letter stroke could
    // pass for an underline.
    ASSERT_GT(caption, 40);
    QImage idle = Shot("idle");
    EXPECT_EQ(label_->LinkColor(), TColor{0xAA5500});
    EXPECT_TRUE(Underlined(idle, 0xAA5500));
    EXPECT_EQ(label_->cursor().shape(), Qt::ArrowCursor);

    Enter(label_);
    QImage hot = Shot("hot");
    EXPECT_TRUE(label_->Hot());
    EXPECT_EQ(label_->LinkColor(), TColor{0x008000});
    EXPECT_TRUE(Underlined(hot, 0x008000));
    // Not one pixel of the idle colour may remain, so text and underline change together.
    EXPECT_EQ(Count(hot, Rgb(0xAA5500)), 0);
    EXPECT_EQ(label_->cursor().shape(), Qt::PointingHandCursor);
    Leave(label_);
    EXPECT_FALSE(label_->Hot());

    label_->SetMyUnderline(false);
    QImage plain = Shot("no_underline_idle");
    // The text must still be there in the link colour; otherwise the missing underline would prove
    // nothing.
    EXPECT_GT(Count(plain, Rgb(0xAA5500)), 0);
    EXPECT_FALSE(Underlined(plain, 0xAA5500));
    Enter(label_);
    // With the underline switched off, hovering still brings it back.
    EXPECT_TRUE(Underlined(Shot("no_underline_hot"), 0x008000));

    // No leave event was sent, so the label is disabled while hot. Disabled wins over everything:
    // the shadow colour, no underline even when it is switched on, and the arrow pointer.
    label_->setEnabled(false);
    QImage disabled = Shot("disabled_hot");
    EXPECT_EQ(label_->LinkColor(), clBtnShadow);
    EXPECT_GT(Count(disabled, Rgb(clBtnShadow)), 0);
    label_->SetMyUnderline(true);
    EXPECT_FALSE(Underlined(Shot("disabled_hot_underline_set"), clBtnShadow));
    EXPECT_EQ(label_->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(LinkLabel, AWorkingMenuMakesItGreen) {
    label_->SetMyMenuItems("Daily|Weekly");
    EXPECT_EQ(label_->LinkColor(), TColor{0x008000});
    label_->SetMyMenuItems("");
    EXPECT_EQ(label_->LinkColor(), TColor{0xAA5500});
    QMenu popup;
    popup.addAction("x");
    label_->SetPopupMenu(&popup);
    // A popup menu alone does not count as working; it must also be set to open on a click. Menu
    // items count by themselves.
    EXPECT_EQ(label_->LinkColor(), TColor{0xAA5500});
    label_->SetMyPopupOnClick(true);
    EXPECT_EQ(label_->LinkColor(), TColor{0x008000});
}

TEST_F(LinkLabel, MenuItemsAreSplitAndTheChoiceBecomesTheCaption) {
    int changes = 0;
    label_->OnMyMenuChange = [&](QObject* sender) {
        EXPECT_EQ(sender, label_);
        ++changes;
    };
    EXPECT_EQ(label_->GetDropDownMenu(), nullptr);
    label_->SetMyMenuItems("Daily|Weekly;;Monthly");
    QMenu* menu = label_->GetDropDownMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> items;
    for (QAction* a : menu->actions()) items.push_back(a->text().toStdString());
    // Both "|" and ";" separate items, and the empty item between the two semicolons is dropped.
    EXPECT_EQ(items, (std::vector<std::string>{"Daily", "Weekly", "Monthly"}));

    label_->SetCaption("Weekly");
    // It starts as true so that a click signal that never arrives fails the check below. The
    // signal has to come before the menu opens.
    bool menuOpenAtClick = true;
    QObject::connect(label_, &TQVLinkLabel::clicked, [&] { menuOpenAtClick = menu->isVisible(); });
    label_->Click();
    EXPECT_FALSE(menuOpenAtClick);
    ASSERT_TRUE(menu->isVisible());
    bvtest::SaveScreenshot(menu, "menu");
    // The item whose text equals the caption is checked when the menu opens: "Weekly" at index 1.
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    menu->close();

    menu->actions()[2]->trigger();
    EXPECT_EQ(label_->Caption(), "Monthly");
    EXPECT_EQ(changes, 1);
    menu->actions()[2]->trigger();
    // The second trigger chooses what is already the caption, so no change is reported.
    EXPECT_EQ(changes, 1);

    // A new list replaces the menu.
    label_->SetMyMenuItems(";a||b;");
    ASSERT_NE(label_->GetDropDownMenu(), nullptr);
    // Leading, trailing and doubled separators add nothing, leaving "a" and "b". The menu is
    // fetched again because the earlier pointer belongs to the replaced one.
    EXPECT_EQ(label_->GetDropDownMenu()->actions().size(), 2);
}

TEST_F(LinkLabel, AClickOnTheLabelRunsOnClickThenThePopupMenuAtTheBottomLeft) {
    QMenu popup;
    popup.addAction("First");
    label_->SetPopupMenu(&popup);
    int clicks = 0;
    QObject::connect(label_, &TQVLinkLabel::clicked, [&] { ++clicks; });
    QTest::mouseClick(label_, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(clicks, 1);
    // Having a popup menu is not enough: until opening on click is switched on, a click just emits
    // the signal.
    EXPECT_FALSE(popup.isVisible());
    label_->SetMyPopupOnClick(true);
    QTest::mouseClick(label_, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(clicks, 2);
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.pos(), label_->mapToGlobal(QPoint(0, label_->height())));
    popup.close();
}

TEST_F(LinkLabel, DropDownWidthIsCaptionAndArrowRoom) {
    // The starting size is larger than needed in both directions, so the paint has to shrink the
    // label.
    label_->resize(200, 100);
    label_->SetMyLeftOffset(0);
    label_->SetMyShowDropDown(true);
    label_->grab();
    const int caption = CaptionWidth(label_, "Home page");
    // The arrow takes 10 pixels beside the caption. A left offset is added on top, so 7 gives the
    // caption plus 17 below.
    EXPECT_EQ(label_->width(), caption + 10);
    EXPECT_EQ(label_->height(), CaptionHeight(label_));
    EXPECT_FALSE(label_->AutoSize());

    label_->SetMyLeftOffset(7);
    label_->grab();
    EXPECT_EQ(label_->width(), caption + 10 + 7);
    // The arrow: rows of 1, 3 and 5 pixels, 5 to 6 pixels from the right.
    const QImage arrow = label_->grab().toImage();
    bvtest::SaveScreenshot(arrow, "drop_down_arrow");
    const int w = label_->width();
    const int h = label_->height();
    const int bottom = h / 2 + 2 + 1 - 1;
    const QRgb grey = Rgb(0xA0A0A0);
    for (int i = 0; i <= 2; ++i) {
        const int y = bottom - i;
        for (int x = w - 10; x < w; ++x) {
            // Rows are counted upwards from the tip. For a width of 100, row 0 is x = 94 alone,
            // row 1 is 93 to 95 and row 2 is 92 to 96. Testing all of the last 10 columns also
            // catches grey pixels outside the arrow.
            const bool inside = x >= w - 6 - i && x <= w - 6 + i;
            EXPECT_EQ(arrow.pixel(x, y) == grey, inside) << "row " << i << " x " << x;
        }
    }
}

TEST_F(LinkLabel, AnImageComesBeforeTheTextAndWidensTheLabel) {
    auto list = std::make_unique<TImageList>(16, 16);
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::red);
    list->Add(square);
    label_->resize(50, 10);
    label_->SetImages(list.get());
    label_->SetImageIndex(0);
    label_->SetMyAutoSize(true);
    label_->grab();
    const int caption = CaptionWidth(label_, "Home page");
    EXPECT_EQ(label_->width(), 4 + 16 + caption);
    // With an image the height is the image's 16, whereas the drop-down test without one expects
    // the caption's height.
    EXPECT_EQ(label_->height(), 16);
    const QImage image = Shot("image");
    EXPECT_EQ(image.pixel(8, 8), qRgb(255, 0, 0));
    label_->SetMyShowDropDown(true);
    label_->grab();
    EXPECT_EQ(label_->width(), 4 + 16 + caption + 10);
    Shot("image_drop_down");
    // Disabled, the image is a grey imprint on the form's white.
    label_->setEnabled(false);
    const QImage disabled = Shot("image_disabled");
    const QRgb imprint = disabled.pixel(8, 8);
    // Equal channels mean grey whatever the exact shade; being below 255 sets it apart from the
    // white behind it.
    EXPECT_TRUE(qRed(imprint) == qGreen(imprint) && qGreen(imprint) == qBlue(imprint)) << std::hex << imprint;
    EXPECT_LT(qRed(imprint), 255);
    EXPECT_EQ(qAlpha(imprint), 255);
    // The destroyed list is forgotten.
    list.reset();
    // The label outlives the list, so it must clear its pointer before the next paint.
    EXPECT_EQ(label_->Images(), nullptr);
    label_->grab();
}

TEST_F(LinkLabel, AutoSizeWithoutImageOrArrowIsTheLabelsOwn) {
    label_->SetMyAutoSize(true);
    label_->grab();
    // With neither image nor arrow the label's own sizing is switched on, unlike in the drop-down
    // test, where it stays off. The width therefore has just a lower bound here.
    EXPECT_TRUE(label_->AutoSize());
    EXPECT_GE(label_->width(), CaptionWidth(label_, "Home page"));
}

}  // namespace

int main(int argc, char** argv) {
    // The widgets in the tests need this object, so it is created before they run and outlives
    // them.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
