// The HTML label: links clicked on release, the hand pointer over links
// only, a height that follows the text, margins and backgrounds. The icon
// image: a picture from an image list that survives the list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "controls/page_control.h"
#include "controls/qv_htm_label.h"
#include "controls/qv_icon_image.h"
#include "diagnostics/trace_desktop.h"
#include "foundation/canvas.h"
#include "foundation/dpi_scaling.h"
#include "foundation/simple_html.h"
#include "support/screenshots.h"

namespace {

// Width of a text in the label's own font.
int TextWidthIn(const QWidget* w, const std::string& text) {
    // The width depends on the font set on the canvas, so the widget's font is copied in before
    // measuring.
    TCanvas m = TCanvas::Measuring(w);
    m.Font = FromQFont(w->font());
    return m.TextWidth(text);
}

QRgb Rgb(TColor c) { return ColorToQColor(c).rgb(); }

// Each report is kept in order, so a link reported twice for one click shows as a size of 2
// instead of passing unnoticed.
struct Clicks {
    std::vector<std::string> hrefs;
    QObject* sender = nullptr;
};

// The form owns the label and deletes it, so label_ must not be deleted here. The caption has
// plain text on both sides of the link, which lets a test aim at either kind of text.
class HtmLabel : public ::testing::Test {
protected:
    HtmLabel() {
        form_.resize(360, 120);
        label_ = new TQVHtmLabel(&form_);
        label_->setGeometry(10, 10, 300, 40);
        label_->SetCaption("Read <a href=\"http://x.test/help\">the help page</a> first");
        label_->OnLinkClick = [this](QObject* sender, const std::string& href) {
            clicks_.sender = sender;
            clicks_.hrefs.push_back(href);
        };
        form_.show();
    }

    // A point on "the" of the link and one on "Read".
    QPoint OnLink() const {
        // The point is measured rather than fixed: past the margin and "Read ", then 3 pixels into
        // the link's first letter. It stays on the link whatever font is installed.
        return {label_->HtmlMargin() + TextWidthIn(label_, "Read ") + 3, label_->HtmlMargin() + 4};
    }
    QPoint OnText() const { return {label_->HtmlMargin() + 3, label_->HtmlMargin() + 4}; }

    QWidget form_;
    TQVHtmLabel* label_ = nullptr;
    Clicks clicks_;
};

TEST_F(HtmLabel, AClickOnALinkReportsItsTargetOnce) {
    bvtest::SaveScreenshot(&form_, "form");
    QTest::mouseClick(label_, Qt::LeftButton, {}, OnLink());
    // This must stop the test on failure, because the next line reads element 0.
    ASSERT_EQ(clicks_.hrefs.size(), 1u);
    EXPECT_EQ(clicks_.hrefs[0], "http://x.test/help");
    EXPECT_EQ(clicks_.sender, label_);
    // Plain text clicks nothing; any button releases a link.
    QTest::mouseClick(label_, Qt::LeftButton, {}, OnText());
    QTest::mouseClick(label_, Qt::RightButton, {}, OnLink());
    // Two entries in total: the first left click and the right click. The click on plain text in
    // between added none.
    EXPECT_EQ(clicks_.hrefs.size(), 2u);
}

TEST_F(HtmLabel, APressOnALinkReleasedElsewhereClicksNothing) {
    QTest::mousePress(label_, Qt::LeftButton, {}, OnLink());
    QTest::mouseRelease(label_, Qt::LeftButton, {}, OnText());
    QTest::mousePress(label_, Qt::LeftButton, {}, OnLink());
    // The label is 300 pixels wide, so x = 500 puts this release outside it, while the first pair
    // was released inside on plain text. Neither may count as a click.
    QTest::mouseRelease(label_, Qt::LeftButton, {}, QPoint(500, 5));
    EXPECT_TRUE(clicks_.hrefs.empty());
}

TEST_F(HtmLabel, ThePointerIsTheHandOverLinksOnly) {
    // The I-beam differs from both the hand and the default arrow, so seeing it again proves that
    // the label went back to its own pointer and not to a general default.
    label_->SetCursor(QCursor(Qt::IBeamCursor));
    QTest::mouseMove(label_, OnLink());
    EXPECT_EQ(label_->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(label_, OnText());
    EXPECT_EQ(label_->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseMove(label_, OnLink());
    QEvent leave(QEvent::Leave);
    // The leave event is sent by hand, as moving within the label cannot produce one.
    QApplication::sendEvent(label_, &leave);
    EXPECT_EQ(label_->cursor().shape(), Qt::IBeamCursor);
    // A click leaves the label's own pointer, and no override behind.
    QTest::mouseMove(label_, OnLink());
    QTest::mouseClick(label_, Qt::LeftButton, {}, OnLink());
    // The mouse is still over the link here, yet the click itself has ended the hand.
    EXPECT_EQ(label_->cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(HtmLabel, AutoSizeVerticalFollowsCaptionAndWidth) {
    label_->Setaaa_AutoSizeVertical(true);
    label_->SetCaption("one two three four five six seven eight nine ten");
    // The height is adjusted while painting, so each height below is read after a grab, which
    // forces a paint.
    label_->grab();
    const int oneLine = label_->height();
    TCanvas m = TCanvas::Measuring(label_);
    m.Font = FromQFont(label_->font());
    const int margin = label_->HtmlMargin();
    // One line takes the margin above, the text height, and below it the larger of the scaled 4
    // and the margin. With a margin of 1 at 96 pixels per inch that is the text height plus 5.
    EXPECT_EQ(oneLine, margin + m.TextHeight("font") + std::max(ScaleForDpi(4), margin));

    // Room for about four of the ten words, so the text has to wrap.
    label_->resize(TextWidthIn(label_, "one two three four "), label_->height());
    label_->grab();
    const int narrow = label_->height();
    EXPECT_GT(narrow, oneLine);
    TMyDrawHtmlInfo info;
    // The expected height comes from laying out the same HTML in the same rectangle, font and
    // margin, so the test holds for any number of wrapped lines.
    DrawSimpleHtml(info, m, FromQRect(label_->rect()), label_->HtmlText(), true, {}, margin, false);
    EXPECT_EQ(narrow, info.Height);
    // A second paint changes nothing.
    label_->grab();
    EXPECT_EQ(label_->height(), narrow);

    label_->SetCaption("one");
    label_->grab();
    // The width is still the narrow one, but "one" fits on a single line, so the label must shrink
    // as well as grow.
    EXPECT_EQ(label_->height(), oneLine);
    bvtest::SaveScreenshot(label_, "one_line");
}

TEST_F(HtmLabel, MarginsFollowIndentBorderInfoAndColour) {
    struct Case {
        const char* name;
        int indent;
        bool border;
        bool info;
        bool ownColor;
        int at96;
        int at144;
    };
    // A positive indent wins over the border and is used in pixels as given: 6 at both
    // resolutions. The plain margin of 1 is not scaled either. Border, info style and an own
    // colour give 4, scaled to 4 * 144 / 96 = 6. An indent of -2 counts as none.
    const Case cases[] = {
        {"indent", 6, false, false, false, 6, 6}, {"indent over border", 6, true, false, false, 6, 6},
        {"plain", 0, false, false, false, 1, 1},  {"border", 0, true, false, false, 4, 6},
        {"info", 0, false, true, false, 4, 6},    {"own colour", -2, false, false, true, 4, 6},
    };
    for (const Case& c : cases) {
        TQVHtmLabel label;
        label.Setaaa_Indent(c.indent);
        label.Setaaa_Border(c.border);
        label.Setaaa_InfoStyle(c.info);
        if (c.ownColor) label.SetColor(clWhite);
        EXPECT_EQ(label.HtmlMargin(), c.at96) << c.name;
        // The same label is asked again after the change, so the margin has to be worked out at
        // each call. The 0 below takes the override off, or the next case would start at 144.
        SetScreenPixelsPerInchOverride(144);
        EXPECT_EQ(label.HtmlMargin(), c.at144) << c.name;
        SetScreenPixelsPerInchOverride(0);
    }
    // The text starts at the margin: a bar of ink ("|") begins 6 pixels in.
    SetScreenPixelsPerInchOverride(144);
    TQVHtmLabel label;
    label.resize(60, 30);
    // On white, any pixel of another colour is ink, which the search below relies on.
    label.SetColor(clWhite);
    label.Setaaa_Indent(6);
    label.SetCaption("<b>|</b>");
    const QImage image = label.grab().toImage();
    SetScreenPixelsPerInchOverride(0);
    bvtest::SaveScreenshot(image, "indent_6_at_144");
    // Starting from the full width makes a picture without ink fail the upper bound.
    int left = image.width();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) left = std::min(left, x);
    EXPECT_GE(left, 6);
    // The glyph may have some blank space at its left, so the ink may start up to one bar width
    // after the margin.
    EXPECT_LE(left, 6 + TextWidthIn(&label, "|"));
}

TEST_F(HtmLabel, BackgroundAndFrameTakeTheirColours) {
    struct Case {
        const char* name;
        bool info;
        bool onSheet;
        bool themed;
        TColor own;  // clNone: ParentColor
        bool border;
        TColor background;
        TColor frame;
    };
    // The rows show the order of precedence: info style beats the sheet, the sheet beats the
    // theme, the theme beats an own colour, and that beats the parent's yellow. The themed frame
    // is clBtnShadow although the border colour is set to red.
    const Case cases[] = {
        {"info over sheet", true, true, false, clNone, true, 0xE1FFFF, clRed},
        {"sheet over themed", false, true, true, clNone, false, 0x123456, clNone},
        {"themed", false, false, true, clWhite, true, clBtnFace, clBtnShadow},
        {"own colour", false, false, false, 0xC0FFC0, true, 0xC0FFC0, clRed},
        {"parent colour", false, false, false, clNone, false, clYellow, clNone},
    };
    for (const Case& c : cases) {
        QWidget form;
        form.setAutoFillBackground(true);
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, ColorToQColor(clYellow));
        form.setPalette(palette);
        TQVTabSheet sheet(&form);
        sheet.SetColor(0x123456);
        // Off the sheet, the label is a sibling created after it, so it lies on top and hides the
        // sheet's colour.
        TQVHtmLabel* label = new TQVHtmLabel(c.onSheet ? static_cast<QWidget*>(&sheet) : &form);
        sheet.setGeometry(0, 0, 100, 40);
        label->setGeometry(0, 0, 100, 40);
        label->Setaaa_InfoStyle(c.info);
        label->Setaaa_Themed(c.themed);
        label->Setaaa_Border(c.border);
        label->Setaaa_BorderColor(clRed);
        if (c.own != clNone) label->SetColor(c.own);
        label->SetCaption("x");
        form.resize(100, 40);
        const QImage image = form.grab().toImage();
        bvtest::SaveScreenshot(image, c.name);
        // The caption is a single "x" near the top left, so this point shows pure background.
        EXPECT_EQ(image.pixel(50, 30), Rgb(c.background)) << c.name;
        if (c.frame != clNone) {
            EXPECT_EQ(image.pixel(0, 0), Rgb(c.frame)) << c.name;
            EXPECT_EQ(image.pixel(99, 39), Rgb(c.frame)) << c.name;
            // Background one pixel in from the corner means that the frame is one pixel thick.
            EXPECT_EQ(image.pixel(1, 1), Rgb(c.background)) << c.name;
        } else {
            EXPECT_EQ(image.pixel(0, 0), Rgb(c.background)) << c.name;
        }
    }
}

TEST_F(HtmLabel, TheCaptionIsWrappedInTheLabelsFontOrTahoma) {
    QFont font("DejaVu Sans");
    font.setPointSize(11);
    label_->setFont(font);
    label_->SetCaption("<b>x</b>");
    EXPECT_EQ(label_->HtmlText(), "<font face=\"DejaVu Sans\" size=\"11\"><b>x</b></font>");
    label_->Setaaa_ForceTahomaFont(true);
    // The forced font replaces both face and size, although the label's font is still DejaVu Sans
    // at 11 points.
    EXPECT_EQ(label_->HtmlText(), "<font face=\"Tahoma\" size=\"8\"><b>x</b></font>");
    // Unknown tags stay text; Qt never reads the caption as rich text.
    label_->SetCaption("a <p>b</p>");
    EXPECT_EQ(label_->textFormat(), Qt::PlainText);
}

// An image list of solid squares, one colour per image.
std::unique_ptr<TImageList> SquareList(int size, std::initializer_list<QColor> colours) {
    // Images get their index in the order of the colours: with red and blue, index 1 is blue.
    auto list = std::make_unique<TImageList>(size, size);
    for (const QColor& c : colours) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(c);
        list->Add(image);
    }
    return list;
}

TEST(IconImage, ShowsTheChosenPictureAndKeepsItWithoutAnIndex) {
    QWidget form;
    form.resize(60, 40);
    auto* icon = new TQVIconImage(&form);
    EXPECT_EQ(icon->size(), QSize(16, 16));
    EXPECT_EQ(icon->ImageIndex(), -1);
    auto list = SquareList(16, {Qt::red, Qt::blue});
    icon->SetImages(list.get());
    icon->SetImageIndex(1);
    icon->Loaded();
    form.show();
    QImage shown = form.grab().toImage();
    bvtest::SaveScreenshot(shown, "blue");
    EXPECT_EQ(shown.pixel(8, 8), qRgb(0, 0, 255));
    // -1 keeps the picture.
    icon->SetImageIndex(-1);
    EXPECT_EQ(icon->Picture().pixel(8, 8), qRgb(0, 0, 255));
    // No list: the index goes.
    icon->SetImageIndex(0);
    icon->SetImages(nullptr);
    EXPECT_EQ(icon->ImageIndex(), -1);
    // Losing the list resets the index but leaves the last picture, here the red one of index 0.
    EXPECT_EQ(icon->Picture().pixel(8, 8), qRgb(255, 0, 0));
}

TEST(IconImage, DestroyingTheListClearsImagesAndIndex) {
    TQVIconImage icon;
    auto list = SquareList(16, {Qt::green});
    icon.SetImages(list.get());
    icon.SetImageIndex(0);
    // The list goes before the icon does, so the icon must drop its pointer by itself; the grab
    // below would otherwise use a dead list.
    list.reset();
    EXPECT_EQ(icon.Images(), nullptr);
    EXPECT_EQ(icon.ImageIndex(), -1);
    icon.grab();  // paints without the list
}

TEST(IconImage, AutoSizeFollowsTheListAtTheNextPaint) {
    QWidget form;
    form.resize(80, 80);
    auto* icon = new TQVIconImage(&form);
    auto list = SquareList(24, {Qt::red});
    icon->SetImages(list.get());
    icon->SetImageIndex(0);
    icon->SetAutoSize(true);
    form.show();
    icon->grab();
    EXPECT_EQ(icon->size(), QSize(24, 24));
    list->SetWidth(32);
    list->SetHeight(32);
    // Changing the list's size does not have to resize the icon at once; this paint is what brings
    // both the icon and its picture from 24 to 32.
    icon->grab();
    EXPECT_EQ(icon->size(), QSize(32, 32));
    EXPECT_EQ(icon->Picture().size(), QSize(32, 32));
    bvtest::SaveScreenshot(&form, "sized_32");
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before any widget exists, and the tests create widgets.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
