// The next-control chain of check boxes, radio buttons, labels and edits:
// the row layout, the caption split, automatic enabling and the widths that
// follow the caption.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>

#include "controls/button.h"
#include "controls/label.h"
#include "controls/qv_bit_btn.h"
#include "controls/qv_check_box.h"
#include "controls/qv_edit.h"
#include "controls/qv_htm_label.h"
#include "controls/qv_label.h"
#include "controls/qv_speed_button.h"
#include "foundation/canvas.h"
#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "foundation/simple_html.h"
#include "foundation/text_drawing.h"
#include "check_captions.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace {

// Paints the control the way the screen would.
void Paint(QWidget* w) { w->grab(); }

// Sibling controls of one form share its coordinates, so their middles can be compared directly.
// The halves are whole numbers: a height of 25 counts as 12.
int VerticalMiddle(const QWidget* w) { return w->y() + w->height() / 2; }

// Saves the form's picture and measures it: each check box's and radio
// button's caption inside its control and centred on its box, and nothing
// drawn outside the form's controls.
void SaveAndCheckForm(QWidget& form, const std::string& name) {
    // Painting is what moves and resizes a row, so callers paint the leading control first. The
    // picture then shows the final places, and the geometries read below match it.
    const QImage image = form.grab().toImage();
    bvtest::SaveScreenshot(image, name);
    // The bottom right pixel stands for the empty form. A test must keep its controls out of that
    // corner, or its ink would be taken for the background.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    std::vector<QRect> controls;
    // Only direct children have a geometry in form coordinates. The line edit inside a spin box is
    // placed relative to the spin box, and its rectangle would be wrong on this picture.
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden()) continue;
        controls.push_back(child->geometry());
        const auto* check = dynamic_cast<const TQVCheckControl*>(child);
        const auto* button = qobject_cast<const QAbstractButton*>(child);
        // Labels, edits and check boxes without a caption have nothing to measure here. An HTML
        // control is measured even with an empty text, because its caption is still drawn after
        // the first paint has emptied Caption().
        if (check == nullptr || button == nullptr || (button->text().isEmpty() && !check->MyIsHtml())) continue;
        SCOPED_TRACE(name + ": " + button->metaObject()->className() + " at " + std::to_string(button->y()));
        bvtest::ExpectCheckCaption(image, button->geometry(), background);
    }
    EXPECT_TRUE(bvtest::InkOutside(image, controls, background).isEmpty()) << name;
}

// Controls made with new and the form as parent are deleted with the form, so each test starts
// with an empty one. The size leaves the bottom right corner free for the background sample of
// SaveAndCheckForm.
class ChainTest : public ::testing::Test {
protected:
    ChainTest() { form.resize(500, 200); }
    QWidget form;
};

TEST_F(ChainTest, SentenceOfCheckBoxSpinEditAndLabel) {
    auto* box = new TQVCheckBox(&form);
    box->setGeometry(10, 20, 120, 24);
    // The caption is cut at its markers into "Follow at most", "links" and an empty rest. The spin
    // edit in the first slot cannot take text, so "links" goes to the label in the second slot and
    // replaces its "%2".
    box->SetCaption("Follow at most %1 links %2");
    box->SetMyAutoSize(true);
    auto* spin = new QSpinBox(&form);
    spin->setGeometry(0, 0, 50, 20);
    auto* label = new TLabel("%2", &form);
    box->SetMyNextControl1(spin);
    box->SetMyNextControl2(label);
    form.show();
    Paint(box);
    SaveAndCheckForm(form, "sentence");

    // The positions below are worked out from the box's width after the paint, since automatic
    // sizing has by then replaced the 120 it was given.
    EXPECT_EQ(box->Caption(), "Follow at most");
    EXPECT_EQ(label->text(), "links");
    EXPECT_EQ(spin->x(), box->x() + box->width() + ScaleForDpi(5));
    // The spin edit is centred on the check box and loses its own y of 0: 20 + 12 - 10 = 22, so
    // both have their middle at 32.
    EXPECT_EQ(spin->y(), 20 + 24 / 2 - 20 / 2);
    EXPECT_EQ(label->x(), spin->x() + spin->width() + ScaleForDpi(5));
    EXPECT_EQ(VerticalMiddle(label), VerticalMiddle(spin));
    // The picture: the caption's end and the label after the spin edit
    // stand on one baseline (letters without descenders).
    const QImage sentence = form.grab().toImage();
    // Only the right half of the check box is measured. The drawn box at its left end would
    // otherwise count as ink and could set the bottom edge instead of the letters.
    const QRect captionEnd = bvtest::InkOn(sentence, box->geometry().adjusted(box->width() / 2, 0, 0, 0));
    const QRect after = bvtest::InkOn(sentence, label->geometry());
    ASSERT_FALSE(captionEnd.isEmpty());
    ASSERT_FALSE(after.isEmpty());
    EXPECT_LE(std::abs(captionEnd.bottom() - after.bottom()), 1);

    // A second paint changes nothing.
    const QRect boxAt = box->geometry();
    // The first paint has used up the markers, so a later one must find nothing to split and
    // compute the same row. Otherwise the controls would wander each time the screen is redrawn.
    const QRect spinAt = spin->geometry();
    const QRect labelAt = label->geometry();
    Paint(box);
    EXPECT_EQ(box->geometry(), boxAt);
    EXPECT_EQ(spin->geometry(), spinAt);
    EXPECT_EQ(label->geometry(), labelAt);
    EXPECT_EQ(box->Caption(), "Follow at most");
}

// SplitCaptionAtMarkers returns the control's own part and hands the other pieces to the labels
// among the next controls. The pieces go to the labels in their order, not by slot number: the
// second label sits in the fifth slot and still takes the text behind %2.
TEST(CaptionSplit, BlanksAroundMarkersAreDroppedAndLabelsTakeTheRest) {
    // The form is declared before the controls, so they are destroyed first and take themselves
    // off it. In the other order the form would try to delete objects that live on the stack.
    QWidget form;
    struct Case {
        const char* caption;
        const char* ownCaption;
        const char* first;   // the first label's caption afterwards
        const char* second;  // the second label's
    };
    // Markers count only in sequence. Without %2, the text behind %1 stays whole, "%3" included,
    // and without %1 nothing is split at all. An empty piece, as behind the %2 of "%1 b %2",
    // leaves the label's old text alone.
    const Case cases[] = {
        {"a  %1  b", "a", "b", "old2"},
        {"a %1 b %2 c", "a", "b", "c"},
        {"a %1 b %3 c", "a", "b %3 c", "old2"},
        {"%1 b %2", "", "b", "old2"},
        {"no marker %2", "no marker %2", "old1", "old2"},
    };
    for (const Case& c : cases) {
        TLabel first("old1", &form);
        QSpinBox notALabel(&form);
        TLabel second("old2", &form);
        TNextControls next;
        next[0] = &first;
        next[2] = &notALabel;
        next[4] = &second;
        EXPECT_EQ(SplitCaptionAtMarkers(c.caption, next), c.ownCaption) << c.caption;
        EXPECT_EQ(first.text(), c.first) << c.caption;
        EXPECT_EQ(second.text(), c.second) << c.caption;
    }
}

// The paint of the check box passes its state on to the row, so every change here is followed by a
// Paint before the result is read. The row is enabled only while the box is both checked and
// enabled.
TEST_F(ChainTest, AutoEnableFollowsCheckedAndEnabled) {
    auto* box = new TQVCheckBox(&form);
    box->setGeometry(10, 10, 100, 20);
    box->SetCaption("Limit");
    box->SetMyNextAutoEnable(true);
    auto* spin = new QSpinBox(&form);
    auto* label = new TLabel("items", &form);
    box->SetMyNextControl1(spin);
    box->SetMyNextControl3(label);  // an empty slot between
    form.show();

    Paint(box);
    EXPECT_FALSE(spin->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    box->SetChecked(true);
    Paint(box);
    EXPECT_TRUE(spin->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    SaveAndCheckForm(form, "checked");
    // The box stays checked while it is disabled, so enabling it again is enough to bring the row
    // back.
    box->setEnabled(false);
    Paint(box);
    EXPECT_FALSE(spin->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    SaveAndCheckForm(form, "disabled");
    box->setEnabled(true);
    Paint(box);
    EXPECT_TRUE(spin->isEnabled());
    // The empty slot does not break the row.
    EXPECT_EQ(label->x(), spin->x() + spin->width() + ScaleForDpi(5));
    EXPECT_EQ(VerticalMiddle(label), VerticalMiddle(spin));

    // Without auto-enable nothing is switched.
    box->SetMyNextAutoEnable(false);
    // The spin edit was enabled by the last paint and keeps that state, although unchecking would
    // have disabled it before.
    box->SetChecked(false);
    Paint(box);
    EXPECT_TRUE(spin->isEnabled());
}

TEST_F(ChainTest, RadioButtonFollowsItsCheckStateToo) {
    auto* radio = new TQVRadioButton(&form);
    radio->setGeometry(10, 10, 100, 20);
    radio->SetCaption("Every %1 days");
    radio->SetMyNextAutoEnable(true);
    auto* spin = new QSpinBox(&form);
    auto* label = new TLabel(&form);
    radio->SetMyNextControl1(spin);
    radio->SetMyNextControl2(label);
    form.show();
    Paint(radio);
    EXPECT_EQ(radio->Caption(), "Every");
    EXPECT_EQ(label->text(), "days");
    EXPECT_FALSE(spin->isEnabled());
    radio->SetChecked(true);
    Paint(radio);
    EXPECT_TRUE(spin->isEnabled());
}

// Both controls have the same caption and font, so the right border set on the radio button alone
// accounts for the whole difference in width. The starting width of 300 must not survive the
// paint.
TEST_F(ChainTest, AutoSizedRadioButtonIsItsBorderRightWiderThanTheCheckBox) {
    auto* box = new TQVCheckBox(&form);
    box->setGeometry(10, 10, 300, 20);
    box->SetCaption("Same caption");
    box->SetMyAutoSize(true);
    auto* radio = new TQVRadioButton(&form);
    radio->setGeometry(10, 40, 300, 20);
    radio->SetCaption("Same caption");
    radio->SetMyAutoSize(true);
    radio->SetMyAutoSizeBorderRight(10);
    form.show();
    Paint(box);
    Paint(radio);
    SaveAndCheckForm(form, "autosize");
    EXPECT_EQ(radio->width(), box->width() + ScaleForDpi(10));

    // The width is the caption's behind the box, and two units.
    TCanvas measuring = TCanvas::Measuring(box);
    // The canvas has to measure in the check box's own font, or the caption width would belong to
    // other letters.
    measuring.Font = FromQFont(box->font());
    const int boxWidth = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) + ScaleForDpi(1);
    const int caption = GetCaptionTextWidth(measuring, "Same caption");
    // A plain caption's width is checked as a range, from the bare sum up to eight units more. The
    // HTML test below checks an exact value.
    EXPECT_GE(box->width(), caption + boxWidth + ScaleForDpi(2));
    EXPECT_LE(box->width(), caption + boxWidth + ScaleForDpi(2) + ScaleForDpi(8));
}

// The slot must let go of a control that is deleted elsewhere, since the next paint walks the row
// and would otherwise reach a freed widget.
TEST_F(ChainTest, FreedNextControlEmptiesItsSlot) {
    auto* box = new TQVCheckBox(&form);
    box->setGeometry(10, 10, 100, 20);
    auto* spin = new QSpinBox(&form);
    auto* label = new TLabel("after", &form);
    box->SetMyNextControl1(spin);
    box->SetMyNextControl2(label);
    delete spin;
    EXPECT_EQ(box->MyNextControl1(), nullptr);
    Paint(box);
    // The box ends at 10 + 100 = 110. The label in the second slot follows it directly, with one
    // gap and no space kept for the deleted spin edit.
    EXPECT_EQ(label->x(), 110 + ScaleForDpi(5));
}

// Setting the state in code must stay silent, so that loading settings does not look like user
// input. Only a press and a release inside the control make a click.
TEST_F(ChainTest, CheckedInCodeFiresNoClickAndAClickFiresOnce) {
    auto* box = new TQVCheckBox(&form);
    box->setGeometry(10, 10, 100, 20);
    box->SetCaption("Click me");
    form.show();
    int clicks = 0;
    QObject::connect(box, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    box->SetChecked(true);
    box->SetChecked(false);
    EXPECT_EQ(clicks, 0);
    const QPointF at(5, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(box, &press);
    // The released button is named as the cause, but no button is held any more, hence the
    // differing last two button arguments.
    QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(box, &release);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box->Checked());
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    // Checked() means fully checked. Qt's own isChecked() is also true for the partial state, so
    // the two cannot be swapped.
    EXPECT_FALSE(box->Checked());
}

TEST_F(ChainTest, LabelSplitsItsCaptionAndPlacesItsRow) {
    auto* label = new TQVLabel("Wait %1 seconds", &form);
    label->move(10, 10);
    auto* spin = new QSpinBox(&form);
    auto* rest = new TLabel(&form);
    label->SetMyNextControl1(spin);
    label->SetMyNextControl2(rest);
    form.show();
    Paint(label);
    Paint(label);
    bvtest::SaveScreenshot(&form, "label_row");
    EXPECT_EQ(label->text(), "Wait");
    EXPECT_EQ(rest->text(), "seconds");
    EXPECT_EQ(spin->x(), label->x() + label->width() + ScaleForDpi(5));
    EXPECT_EQ(VerticalMiddle(spin), VerticalMiddle(label));
    // The picture: both pieces whole and on one baseline (letters without
    // descenders).
    const QImage row = form.grab().toImage();
    const QRect before = bvtest::InkOn(row, label->geometry());
    const QRect after = bvtest::InkOn(row, rest->geometry());
    EXPECT_TRUE(bvtest::TextWhole(before, bvtest::TextInkAt(label->font(), "Wait", label->logicalDpiY())));
    EXPECT_TRUE(bvtest::TextWhole(after, bvtest::TextInkAt(rest->font(), "seconds", rest->logicalDpiY())));
    EXPECT_LE(std::abs(before.bottom() - after.bottom()), 1);
}

// The increase is counted from the default size, not from the label's present size, so setting it
// again does not add up. Zero returns to the size of the application's font.
TEST_F(ChainTest, LabelFontIncSizeAddsToTheDefaultSize) {
    auto* label = new TQVLabel("Bigger", &form);
    label->Setaaa_FontIncSize(3);
    EXPECT_EQ(label->font().pointSize(), GetDefaultFontSize() + 3);
    label->Setaaa_FontIncSize(0);
    EXPECT_EQ(label->font().pointSize(), QApplication::font().pointSize());
}

TEST_F(ChainTest, EditMakesADotsButtonASquareOfItsHeightThreeUnitsRight) {
    auto* edit = new TQVEdit(&form);
    edit->setGeometry(10, 10, 150, 26);
    auto* dots = new TButton("...", &form);
    dots->setGeometry(0, 0, 75, 20);
    auto* browse = new TButton("Browse", &form);
    browse->setGeometry(0, 0, 75, 20);
    edit->SetMyNextControl1(dots);
    edit->SetMyNextControl2(browse);
    form.show();
    Paint(edit);
    bvtest::SaveScreenshot(&form, "edit_buttons");
    // The edit ends at 10 + 150 = 160. The "..." caption turns the 75 by 20 button into a square
    // of the edit's height, while "Browse" below keeps its width of 75 and takes only the height
    // of 26.
    EXPECT_EQ(dots->geometry(), QRect(160 + ScaleForDpi(3), 10, 26, 26));
    EXPECT_EQ(browse->geometry(), QRect(dots->x() + 26 + ScaleForDpi(3), 10, 75, 26));
}

TEST_F(ChainTest, EditFitsImageButtonsToTheirImagesAndLeavesTheFourthAlone) {
    auto* edit = new TQVEdit(&form);
    edit->setGeometry(10, 10, 150, 26);
    TImageList images(24, 24);
    auto* image = new TQVBitBtn(&form);
    image->SetImages(&images);
    image->resize(75, 20);
    auto* speed = new TQVSpeedButton(&form);
    speed->setText("Pick");
    speed->resize(60, 20);
    auto* third = new TButton("...", &form);
    auto* fourth = new TButton("...", &form);
    fourth->resize(40, 20);
    edit->SetMyNextControl1(image);
    edit->SetMyNextControl2(speed);
    edit->SetMyNextControl3(third);
    edit->SetMyNextControl4(fourth);
    form.show();
    Paint(edit);
    bvtest::SaveScreenshot(&form, "edit_image_buttons");
    // The image button is a square of the larger of the edit's height and the image's height plus
    // five units. Where a unit is one pixel that is 24 + 5 = 29, so the button is taller than the
    // edit.
    const int imageHeight = std::max(26, 24 + ScaleForDpi(5));
    EXPECT_EQ(image->size(), QSize(imageHeight, imageHeight));
    EXPECT_EQ(speed->size(), QSize(60, 26));
    EXPECT_EQ(third->size(), QSize(26, 26));
    // The fourth button keeps its size in spite of its "..." caption, but it still takes its place
    // in the row behind the third.
    EXPECT_EQ(fourth->size(), QSize(40, 20));
    EXPECT_EQ(fourth->x(), third->x() + 26 + ScaleForDpi(3));
}

TEST_F(ChainTest, HtmlCheckBoxTakesItsCaptionAtTheFirstPaint) {
    auto* plain = new TQVCheckBox(&form);
    plain->setGeometry(10, 10, 200, 24);
    auto* box = new TQVCheckBox(&form);
    box->setGeometry(10, 40, 200, 24);
    box->SetCaption("Check <b>all</b> links");
    box->SetMyIsHtml(true);
    box->SetMyAutoSize(true);
    form.show();
    // An empty check box of the same size gives the reference picture for the drawn box alone.
    const QImage empty = plain->grab().toImage();
    const QImage drawn = box->grab().toImage();
    SaveAndCheckForm(form, "html");
    EXPECT_TRUE(box->Caption().isEmpty());
    // The box is drawn as in a plain check box without a caption, and text
    // behind it.
    const int boxWidth = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) + ScaleForDpi(1);
    EXPECT_EQ(drawn.copy(0, 0, boxWidth, 24), empty.copy(0, 0, boxWidth, 24));
    bool text = false;
    // The search starts behind the box, so the box's own outline cannot pass for text. The top
    // right pixel serves as background.
    for (int x = boxWidth; x < drawn.width() && !text; ++x) {
        for (int y = 0; y < drawn.height() && !text; ++y) text = drawn.pixel(x, y) != drawn.pixel(drawn.width() - 1, 0);
    }
    EXPECT_TRUE(text);
    EXPECT_GT(box->width(), boxWidth);
    // A second paint keeps what the first one made.
    const int width = box->width();
    Paint(box);
    EXPECT_EQ(box->width(), width);
    EXPECT_EQ(box->grab().toImage(), box->grab().toImage());
}

// The rightmost column right of fromX with a pixel unlike the background
// (the top-right corner); fromX - 1 when there is none.
int RightmostInk(const QImage& image, int fromX) {
    const QRgb background = image.pixel(image.width() - 1, 0);
    for (int x = image.width() - 1; x >= fromX; --x) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) return x;
    }
    return fromX - 1;
}

// White fails on green and blue and black fails on red, so only strokes close to pure red count.
// The limits leave room for smoothed edges, where the colour is mixed with the background.
bool HasRedInk(const QImage& image, int fromX) {
    for (int x = fromX; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
        }
    }
    return false;
}

TEST_F(ChainTest, HtmlCaptionIsDrawnFormattedAndSizesTheControl) {
    // The boxes differ only in caption and top edge. They stand 30 pixels apart at a height of 24,
    // so no caption reaches into the next control's picture.
    const auto makeBox = [this](const QString& caption, int top) {
        auto* box = new TQVCheckBox(&form);
        box->setGeometry(10, top, 300, 24);
        box->SetCaption(caption);
        box->SetMyIsHtml(true);
        return box;
    };
    auto* plain = makeBox("Check all links", 10);
    auto* bold = makeBox("<b>Check all links</b>", 40);
    auto* red = makeBox("<font color=\"#ff0000\">Check</font> all links", 70);
    const QString sizedCaption = "<b>Check</b> all <i>links</i>";
    auto* sized = makeBox(sizedCaption, 100);
    sized->SetMyAutoSize(true);
    auto* radio = new TQVRadioButton(&form);
    radio->setGeometry(10, 130, 300, 24);
    radio->SetCaption(sizedCaption);
    radio->SetMyIsHtml(true);
    radio->SetMyAutoSize(true);
    radio->SetMyAutoSizeBorderRight(10);
    radio->SetChecked(true);
    form.show();
    const QImage plainImage = plain->grab().toImage();
    const QImage boldImage = bold->grab().toImage();
    const QImage redImage = red->grab().toImage();
    Paint(sized);
    Paint(radio);
    SaveAndCheckForm(form, "html_formatted");

    const int boxWidth = plain->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, plain) + ScaleForDpi(1);
    // Bold glyphs are wider; the font colour reaches the pixels; the tags
    // themselves are never shown.
    EXPECT_GT(RightmostInk(boldImage, boxWidth), RightmostInk(plainImage, boxWidth));
    EXPECT_TRUE(HasRedInk(redImage, boxWidth));
    EXPECT_FALSE(HasRedInk(plainImage, boxWidth));
    TCanvas measuring = TCanvas::Measuring(plain);
    measuring.Font = FromQFont(plain->font());
    // The caption starts where Qt's paint starts a plain one.
    QStyleOptionButton option;
    // The option carries the widget's rectangle and state to the style, which needs them to tell
    // where the caption begins.
    option.initFrom(plain);
    const int captionLeft = plain->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, plain).left();
    EXPECT_LT(RightmostInk(plainImage, boxWidth), captionLeft + measuring.TextWidth("Check all links") + 2);

    // The automatic width: the box, the HTML width (from the caption's
    // rectangle, whose left edge is behind the box) and two units.
    const TFont font = FromQFont(sized->font());
    TMyDrawHtmlInfo info;
    // The expected width comes from the drawing routine itself. The caption is wrapped in the
    // control's font name and size first, so that its unformatted words are measured in the same
    // font as on the control.
    DrawSimpleHtml(info, measuring, Rect(boxWidth, 0, 300, 24),
                   WrapCaptionInFont(sizedCaption.toStdString(), font.Name, font.Size), false, QPoint(0, 0), 1, false);
    EXPECT_EQ(sized->width(), boxWidth + info.Width + ScaleForDpi(2));
    EXPECT_EQ(radio->width(), sized->width() + ScaleForDpi(10));
    EXPECT_TRUE(radio->Caption().isEmpty());
}

}  // namespace

// The application object must exist before the first widget, and each fixture already holds a
// form. It stays alive until all tests have run, because their result is returned from within its
// scope.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
