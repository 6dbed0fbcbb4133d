// Aligned children share their parent's client area minus its border as
// the class library places them, at once, whenever a size or a visibility
// they depend on changes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>

#include <initializer_list>

#include "controls/align.h"
#include "controls/panel.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace {

// On the parent's picture each child's colour fills its rectangle inside
// its one-pixel bevel and shows nowhere else.
void ExpectFilled(TPanel& parent, std::initializer_list<const TPanel*> children) {
    // The grab renders the parent together with its child panels, so one picture serves for all
    // the checks.
    const QImage image = parent.grab().toImage();
    for (const TPanel* child : children) {
        // The search covers the whole picture, not just the child's rectangle, so one stray pixel
        // of the colour elsewhere widens the bounds and fails the check. This needs a different
        // colour for each child of a parent.
        EXPECT_EQ(bvtest::ColourBounds(image, image.rect(), ColorToQColor(child->Color())),
                  child->geometry().adjusted(1, 1, -1, -1))
            << std::hex << child->Color();
    }
}

// The size is set before the alignment because SetAlign places the panel at once: a top panel
// keeps the height given here and has its width replaced. The parent owns the returned panel.
TPanel* Child(TPanel* parent, int width, int height, TAlign align, TColor color) {
    auto* p = new TPanel(parent);
    p->resize(width, height);
    p->SetColor(color);
    SetAlign(p, align);
    return p;
}

// A 200 x 150 parent with BorderWidth 4 and no bevel: the children share
// (4, 4) .. (196, 146).
class AlignTest : public ::testing::Test {
protected:
    AlignTest() {
        parent.SetBevelOuter(TBevelCut::bvNone);
        parent.SetBorderWidth(4);
        parent.resize(200, 150);
    }
    // Being a member, it is built anew for each test and deletes the children it still has when
    // the test ends.
    TPanel parent;
};

TEST_F(AlignTest, TopBottomLeftAndClientGetExactRectanglesAndHidingWidensTheClient) {
    TPanel* top = Child(&parent, 50, 20, TAlign::alTop, clRed);
    TPanel* bottom = Child(&parent, 50, 30, TAlign::alBottom, clBlue);
    TPanel* left = Child(&parent, 40, 10, TAlign::alLeft, clGreen);
    TPanel* client = Child(&parent, 10, 10, TAlign::alClient, clYellow);
    // Read right after building, before anything is shown.
    EXPECT_EQ(top->geometry(), QRect(4, 4, 192, 20));
    // The bottom edge is 146, so a height of 30 starts at 116.
    EXPECT_EQ(bottom->geometry(), QRect(4, 116, 192, 30));
    // The side panel gets only what lies between top and bottom: 116 - 24 = 92 high.
    EXPECT_EQ(left->geometry(), QRect(4, 24, 40, 92));
    EXPECT_EQ(client->geometry(), QRect(44, 24, 152, 92));
    parent.show();
    bvtest::SaveScreenshot(&parent, "aligned");
    ExpectFilled(parent, {top, bottom, left, client});

    left->hide();
    // The 40 pixels of the hidden panel go to the client: 152 + 40 = 192.
    EXPECT_EQ(client->geometry(), QRect(4, 24, 192, 92));
    bvtest::SaveScreenshot(&parent, "left_hidden");
    ExpectFilled(parent, {top, bottom, client});
    EXPECT_TRUE(bvtest::ColourBounds(parent.grab().toImage(), parent.rect(), ColorToQColor(clGreen)).isEmpty());
    // The hidden panel kept its width of 40, so showing it again restores the earlier split.
    left->show();
    EXPECT_EQ(client->geometry(), QRect(44, 24, 152, 92));
}

TEST_F(AlignTest, HiddenChildTakesNoRoomFromTheStart) {
    // Built without Child because it must be hidden before it is aligned. The parent is not shown
    // in this test, so the client is not visible on screen either, yet it is placed: only the
    // explicit hide takes a panel out.
    auto* left = new TPanel(&parent);
    left->resize(40, 10);
    left->hide();
    SetAlign(left, TAlign::alLeft);
    TPanel* client = Child(&parent, 10, 10, TAlign::alClient, clYellow);
    EXPECT_EQ(client->geometry(), QRect(4, 4, 192, 142));
}

TEST_F(AlignTest, ParentResizeAndChildSizeChangesApplyAtOnce) {
    TPanel* top = Child(&parent, 50, 20, TAlign::alTop, clRed);
    TPanel* right = Child(&parent, 30, 10, TAlign::alRight, clBlue);
    TPanel* client = Child(&parent, 10, 10, TAlign::alClient, clYellow);
    parent.show();
    // The area is now (4, 4) .. (296, 96), so the right panel starts at 296 - 30 = 266 and the
    // client is 266 - 4 = 262 wide.
    parent.resize(300, 100);
    EXPECT_EQ(top->geometry(), QRect(4, 4, 292, 20));
    EXPECT_EQ(right->geometry(), QRect(266, 24, 30, 72));
    EXPECT_EQ(client->geometry(), QRect(4, 24, 262, 72));

    top->resize(top->width(), 40);
    EXPECT_EQ(client->geometry(), QRect(4, 44, 262, 52));
    right->resize(50, right->height());
    EXPECT_EQ(client->geometry(), QRect(4, 44, 242, 52));

    // Without a border the area is the full 300 x 100; the client ends at 300 - 50 = 250 and
    // starts below the top panel's 40.
    parent.SetBorderWidth(0);
    EXPECT_EQ(client->geometry(), QRect(0, 40, 250, 60));

    // An unaligned panel keeps its last rectangle but reserves nothing, so the client now runs
    // underneath it.
    SetAlign(top, TAlign::alNone);
    EXPECT_EQ(client->geometry(), QRect(0, 0, 250, 100));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 40));
}

TEST_F(AlignTest, SameAlignmentOrdersByPositionThenCreation) {
    TPanel* first = Child(&parent, 10, 10, TAlign::alTop, clRed);
    // At the same top as the first one: creation order.
    auto* second = new TPanel(&parent);
    // The first panel was moved to top 4 when it was aligned, so 4 here makes a tie.
    second->setGeometry(4, 4, 10, 20);
    SetAlign(second, TAlign::alTop);
    EXPECT_EQ(first->geometry(), QRect(4, 4, 192, 10));
    EXPECT_EQ(second->geometry(), QRect(4, 14, 192, 20));
    // Higher up than both: first, although created last.
    auto* third = new TPanel(&parent);
    third->setGeometry(0, 0, 10, 5);
    SetAlign(third, TAlign::alTop);
    EXPECT_EQ(third->geometry(), QRect(4, 4, 192, 5));
    EXPECT_EQ(first->geometry(), QRect(4, 9, 192, 10));
    EXPECT_EQ(second->geometry(), QRect(4, 19, 192, 20));

    // A later bottom panel placed higher up goes above an earlier one.
    TPanel* b1 = Child(&parent, 10, 10, TAlign::alBottom, clGreen);
    auto* b2 = new TPanel(&parent);
    // The earlier panel already sits at 136, so top 0 counts as higher up, and this one ends where
    // that one begins: 136 - 15 = 121.
    b2->setGeometry(0, 0, 10, 15);
    SetAlign(b2, TAlign::alBottom);
    EXPECT_EQ(b1->geometry(), QRect(4, 136, 192, 10));
    EXPECT_EQ(b2->geometry(), QRect(4, 121, 192, 15));

    // Moving the second top panel above the others makes it the first.
    parent.show();
    // Top 0 only decides the order, ahead of the third at 4 and the first at 9; the panel itself
    // is then put back at 4.
    second->move(4, 0);
    EXPECT_EQ(second->geometry(), QRect(4, 4, 192, 20));
    EXPECT_EQ(third->geometry(), QRect(4, 24, 192, 5));
    EXPECT_EQ(first->geometry(), QRect(4, 29, 192, 10));
}

TEST_F(AlignTest, LeftAndRightOrderAndShareWhatTopAndBottomLeave) {
    TPanel* r1 = Child(&parent, 20, 10, TAlign::alRight, clRed);
    TPanel* r2 = Child(&parent, 30, 10, TAlign::alRight, clBlue);
    TPanel* l1 = Child(&parent, 25, 10, TAlign::alLeft, clGreen);
    // Created last, yet it takes the full width, and the side panels shrink to 104 - 4 = 100 high:
    // creation order does not count between different alignments.
    TPanel* bottom = Child(&parent, 10, 42, TAlign::alBottom, clGray);
    EXPECT_EQ(r1->geometry(), QRect(176, 4, 20, 100));
    EXPECT_EQ(r2->geometry(), QRect(146, 4, 30, 100));
    EXPECT_EQ(l1->geometry(), QRect(4, 4, 25, 100));
    EXPECT_EQ(bottom->geometry(), QRect(4, 104, 192, 42));
}

TEST_F(AlignTest, DestroyedAndReparentedChildrenGiveBackTheirRoom) {
    TPanel* left = Child(&parent, 40, 10, TAlign::alLeft, clGreen);
    TPanel* client = Child(&parent, 10, 10, TAlign::alClient, clYellow);
    // Deleting a child directly also removes it from its parent's children, so the fixture does
    // not delete it again.
    delete left;
    EXPECT_EQ(client->geometry(), QRect(4, 4, 192, 142));

    TPanel other;
    other.SetBevelOuter(TBevelCut::bvNone);
    other.resize(100, 50);
    TPanel* top = Child(&parent, 10, 20, TAlign::alTop, clRed);
    EXPECT_EQ(client->geometry(), QRect(4, 24, 192, 122));
    // The alignment travels with the panel: the new parent places it without another SetAlign, and
    // the old one returns its 20 pixels to the client.
    top->setParent(&other);
    EXPECT_EQ(client->geometry(), QRect(4, 4, 192, 142));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 100, 20));
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before any widget exists, and the fixture builds a panel for
    // each test; it must also outlive them all.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
