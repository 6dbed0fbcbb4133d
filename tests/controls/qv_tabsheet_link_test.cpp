// The tab-sheet links: the radio group on a panel, the sheet and header
// they update, the hint of a caption that does not fit, the height rule and
// the painting in each state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>
#include <vector>

#include "controls/page_control.h"
#include "controls/qv_panel.h"
#include "controls/qv_tabsheet_link.h"
#include "foundation/canvas.h"
#include "foundation/image_list.h"
#include "foundation/dpi_scaling.h"
#include "small_controls_gallery.h"
#include "support/image_checks.h"
#include "support/screenshots.h"
#include "tool_bar_gallery.h"

namespace {

// Pixels are read back as TColor, which keeps red in the low byte, so literals here run blue,
// green, red: 0x440000 is the dark blue that QColor(0x00, 0x00, 0x44) names further down.
TColor At(const QImage& image, int x, int y) { return QColorToColor(image.pixelColor(x, y)); }

// Counts exact matches only. Blended pixels at the edges of letters are left out, so the tests
// compare text counts with a threshold or with each other rather than with a fixed number.
int Count(const QImage& image, TColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += At(image, x, y) == colour ? 1 : 0;
    return n;
}

// A form with a panel of three links on the left, each tied to one sheet of
// a page control on the right and to the panel's header.
class LinkForm : public ::testing::Test {
protected:
    LinkForm() {
        form_.resize(400, 200);
        panel_ = new TQVPanel(&form_);
        panel_->setGeometry(0, 0, 140, 200);
        panel_->SetMyTheme(TQVPanelTheme::ptWindows);
        panel_->SetMyHeaderCaption("Pages");
        // The top margin of 30 leaves the header free and is where the first link is expected, at
        // y = 30. It also shapes contentsRect(), whose width the links take over.
        panel_->setContentsMargins(0, 30, 0, 0);
        pages_ = new TQVPageControl(&form_);
        pages_->setGeometry(140, 0, 260, 200);
        const char* captions[] = {"First", "Second", "Third"};
        for (const char* caption : captions) {
            auto* sheet = new TQVTabSheet(pages_);
            sheet->SetCaption(caption);
            sheets_.push_back(sheet);
            auto* link = new TqvTabsheetLink(panel_);
            link->SetCaption(caption);
            // The sheet and the panel are tied to the link before Loaded(), as a form loader would
            // set the properties first and finish the component afterwards.
            link->Setaaa_TabSheet(sheet);
            link->Setaaa_UpdateQVPanel(panel_);
            // Placed where the form designs it: the alignment stacks the
            // links by their tops.
            link->move(0, 30 + 18 * static_cast<int>(links_.size()));
            link->Loaded();
            // Appended only after the move above, so links_.size() there is the link's own index
            // and the tops come out as 30, 48 and 66. Appending earlier would shift every link by
            // 18.
            links_.push_back(link);
        }
        // The tests start from the first sheet. RemovedSheetsAndPanelsAreForgotten relies on this
        // when it expects sheets_[0] to be still showing.
        pages_->SetActivePageIndex(0);
        pages_->Loaded();
        form_.show();
    }

    // Returns the flags in the order the links were created, so that one comparison checks the
    // clicked link and that the others went off.
    std::vector<bool> ActiveFlags() const {
        std::vector<bool> flags;
        for (const TqvTabsheetLink* link : links_) flags.push_back(link->Active());
        return flags;
    }

    QWidget form_;
    TQVPanel* panel_ = nullptr;
    TQVPageControl* pages_ = nullptr;
    // Plain pointers in creation order, sharing their index with links_: link i shows sheet i. A
    // test that deletes a sheet leaves its entry here dangling and must not use it again.
    std::vector<TQVTabSheet*> sheets_;
    std::vector<TqvTabsheetLink*> links_;
};

TEST_F(LinkForm, NewLinksStackAtTheTopEighteenHigh) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(links_[i]->geometry(), QRect(0, 30 + 18 * i, panel_->contentsRect().width(), 18));
        EXPECT_FALSE(links_[i]->AutoSize());
        // The first sheet is already showing, yet no link is active: loading does not derive the
        // links' state from the page control.
        EXPECT_FALSE(links_[i]->Active());
    }
}

TEST_F(LinkForm, ClickingALinkMakesItTheOnlyActiveOneAndShowsItsSheet) {
    QTest::mouseClick(links_[1], Qt::LeftButton, {}, QPoint(10, 9));
    EXPECT_EQ(ActiveFlags(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(pages_->ActivePage(), sheets_[1]);
    EXPECT_EQ(panel_->MyHeaderCaption(), "Second");
    bvtest::SaveScreenshot(&form_, "second");

    QTest::mouseClick(links_[2], Qt::LeftButton, {}, QPoint(10, 9));
    EXPECT_EQ(ActiveFlags(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(pages_->ActivePage(), sheets_[2]);
    EXPECT_EQ(panel_->MyHeaderCaption(), "Third");

    // Clicking the active one again keeps it the only active one.
    QTest::mouseClick(links_[2], Qt::LeftButton, {}, QPoint(10, 9));
    EXPECT_EQ(ActiveFlags(), (std::vector<bool>{false, false, true}));

    // The page control moves on by itself: the link follows only when
    // clicked.
    pages_->SetActivePageIndex(0);
    // Link 2 is still active from the click, so this shows that the setter clears the rest of the
    // group just as a click does.
    links_[0]->SetActive(true);
    EXPECT_EQ(ActiveFlags(), (std::vector<bool>{true, false, false}));
    // Unlike ordinary radio buttons, the active link can be switched off with nothing taking its
    // place. The page control keeps its sheet.
    links_[0]->SetActive(false);
    EXPECT_EQ(ActiveFlags(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(pages_->ActivePage(), sheets_[0]);
}

TEST_F(LinkForm, RemovedSheetsAndPanelsAreForgotten) {
    delete sheets_[1];
    EXPECT_EQ(links_[1]->aaa_TabSheet(), nullptr);
    // With its sheet gone the link has nothing to show, so activating it must leave the page
    // control on the sheet it had.
    links_[1]->Activate();
    EXPECT_EQ(pages_->ActivePage(), sheets_[0]);

    auto* header = new TQVPanel(&form_);
    links_[2]->Setaaa_UpdateQVPanel(header);
    delete header;
    EXPECT_EQ(links_[2]->aaa_UpdateQVPanel(), nullptr);
    // Only the header panel is gone here. The link still has its sheet, so activation must skip
    // the header update and switch the page all the same.
    links_[2]->Activate();
    EXPECT_EQ(pages_->ActivePage(), sheets_[2]);
}

TEST(TabsheetLink, LinksOutsideAThemedPanelFormNoGroup) {
    QWidget form;
    auto* a = new TqvTabsheetLink(&form);
    auto* b = new TqvTabsheetLink(&form);
    a->Activate();
    b->Activate();
    // The parent is a plain widget, not a TQVPanel, so activating b does not switch a off.
    EXPECT_TRUE(a->Active());
    EXPECT_TRUE(b->Active());
}

TEST(TabsheetLink, ACaptionWiderThanTheLinkBecomesItsHint) {
    QWidget form;
    form.resize(400, 60);
    auto* link = new TqvTabsheetLink(&form);
    // Without this the alignment could set the link's width, and the widths of 40 and 300 below
    // would not hold.
    SetAlign(link, TAlign::alNone);
    link->SetCaption("Connection settings");
    link->setGeometry(0, 0, 40, 18);
    form.show();
    // Grabbing paints the link at its present width straight away, so the hint is read after a
    // paint. The same is done again after the resize to 300, where the hint must be cleared.
    link->grab();
    EXPECT_EQ(link->toolTip(), "Connection settings");
    bvtest::SaveScreenshot(link, "narrow");
    // The pictures: cut short with dots inside the narrow link, whole and
    // centred down the wide one, in the link's colour.
    const QRect alone = bvtest::TextInkAt(link->font(), "Connection settings", GetScreenPpi(), QColor(0x00, 0x00, 0x44),
                                          link->palette().color(QPalette::Window));
    const QImage narrow = link->grab().toImage();
    const QRect cut = bvtest::InkOn(narrow, narrow.rect());
    EXPECT_TRUE(bvtest::InkInside(cut, narrow.rect().adjusted(-1, 0, 0, 0)));
    EXPECT_LT(cut.width(), alone.width());
    EXPECT_TRUE(bvtest::TextCentredDown(cut, narrow.rect(), link->font(), "Co..."));
    link->resize(300, 18);
    link->grab();
    EXPECT_EQ(link->toolTip(), "");
    bvtest::SaveScreenshot(link, "wide");
    const QImage wide = link->grab().toImage();
    const QRect whole = bvtest::InkOn(wide, wide.rect());
    EXPECT_TRUE(bvtest::TextWhole(whole, alone));
    EXPECT_TRUE(bvtest::TextCentredDown(whole, wide.rect(), link->font(), "Connection settings"));
}

TEST(TabsheetLink, HeightRule) {
    struct Case {
        int imageSize;  // 0: no image list
        int heightBefore;
        int heightAfter;
    };
    // The expected height is the largest of the height before, 18, and the image size plus 2. For
    // 24 and 18 that is 26; for 24 and 30 the link is already high enough and stays at 30; without
    // images 12 grows to 18.
    const Case cases[] = {{24, 18, 26}, {24, 30, 30}, {16, 18, 18}, {0, 12, 18}, {0, 17, 18}, {0, 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.imageSize << " " << c.heightBefore);
        TImageList images;
        // The list is filled even when the case has no images, but with size 0 it is not handed to
        // the link and has no effect on the height.
        bvtest::FillImages(images, c.imageSize == 0 ? 16 : c.imageSize);
        TqvTabsheetLink link;
        link.resize(100, c.heightBefore);
        if (c.imageSize != 0) link.SetImages(&images);
        link.Loaded();
        EXPECT_EQ(link.height(), c.heightAfter);
    }
}

TEST(TabsheetLink, PaintsTheActiveFaceTheTextAndTheImage) {
    QWidget form;
    form.resize(200, 100);
    form.setAutoFillBackground(true);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, Qt::white);
    form.setPalette(palette);
    TImageList images;
    bvtest::FillImages(images, 16);
    auto* link = new TqvTabsheetLink(&form);
    QFont font = link->font();
    font.setPointSize(14);
    font.setBold(true);
    link->setFont(font);
    link->SetCaption("General");
    link->resize(200, 24);
    form.show();

    const QImage idle = link->grab().toImage();
    EXPECT_EQ(Count(idle, 0x7ABAF3), 0);
    EXPECT_GT(Count(idle, 0x440000), 10);
    // The caption starts 6 in without an image.
    int firstInk = idle.width();
    // Finds the leftmost pixel of pure text colour. firstInk starts at the image's width, so a
    // caption that was not drawn fails the upper bound. The range of 6 to 8 allows for the blank
    // edge of the first letter.
    for (int y = 0; y < idle.height(); ++y)
        for (int x = 0; x < idle.width(); ++x)
            if (At(idle, x, y) == 0x440000) firstInk = std::min(firstInk, x);
    EXPECT_GE(firstInk, 6);
    EXPECT_LE(firstInk, 8);
    bvtest::SaveScreenshot(link, "idle");

    link->Activate();
    const QImage active = link->grab().toImage();
    // The two opposite corners of the 200 by 24 link carry the border colour, so the frame spans
    // the whole link. The point at (100, 2) lies inside it and must no longer be the form's white.
    EXPECT_EQ(At(active, 0, 0), 0x7ABAF3);
    EXPECT_EQ(At(active, 199, 23), 0x7ABAF3);
    EXPECT_NE(At(active, 100, 2), 0xFFFFFF);
    bvtest::SaveScreenshot(link, "active");

    // The mouse over it underlines the caption: more ink in the same colour.
    bvtest::MakeHot(link);
    EXPECT_TRUE(link->Hot());
    const QImage hot = link->grab().toImage();
    // The link is active in both pictures, so the extra ink comes from the hot state alone.
    EXPECT_GT(Count(hot, 0x440000), Count(active, 0x440000));
    bvtest::SaveScreenshot(link, "hot");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->Hot());

    link->setEnabled(false);
    const QImage disabled = link->grab().toImage();
    EXPECT_EQ(Count(disabled, 0x440000), 0);
    EXPECT_GT(Count(disabled, 0x808080), 10);
    bvtest::SaveScreenshot(link, "disabled");

    // With an image: the image at 1 in, vertically centred one pixel up.
    link->setEnabled(true);
    link->SetImages(&images);
    link->SetImageIndex(0);
    const QImage withImage = link->grab().toImage();
    const int rim = 16 / 8;
    // For a 24 high link and a 16 pixel image this is 3. With rim = 2 the pixels checked are (3,
    // 5) near the image's corner and (9, 11) at its middle.
    const int imageTop = (24 - 16) / 2 - 1;
    EXPECT_EQ(withImage.pixelColor(1 + rim, imageTop + rim), QColor(0x20, 0x90, 0x30));
    EXPECT_EQ(withImage.pixelColor(1 + 8, imageTop + 8), QColor(0xF0, 0xD0, 0x20));
    bvtest::SaveScreenshot(link, "image");
    link->setEnabled(false);
    const QImage greyed = link->grab().toImage();
    EXPECT_NE(greyed.pixelColor(1 + rim, imageTop + rim), QColor(0x20, 0x90, 0x30));
    bvtest::SaveScreenshot(link, "image_disabled");
}

TEST(TabsheetLink, Gallery) { bvtest::SaveTabsheetLinksGallery(); }

}  // namespace

int main(int argc, char** argv) {
    // Widgets need a living QApplication, so it is created before the tests run and outlives them.
    // Qt also takes its own options out of argv before GoogleTest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
