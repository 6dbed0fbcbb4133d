// Forms find a sane place on a single 1280×1024 screen at 96 pixels per inch:
// too large ones shrink into the work area, badly placed ones are centred,
// well placed ones stay; and the form tests answer as the callers expect.

#include "controls/form_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "controls/form_preparation.h"
#include "foundation/dpi_scaling.h"
#include "support/offscreen_screens.h"
#include "support/screenshots.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// Room left for the caption while the form's frame is not known yet.
int CaptionAllowance(const QWidget& form) {
    return form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &form);
}

// Shows the form and waits until the platform has given it its frame.
void ShowWithFrame(QWidget& form) {
    form.show();
    for (int i = 0; i < 100 && form.frameGeometry() == form.geometry(); ++i) QApplication::processEvents();
}

TEST(FormPlacement, LargeFormShrinksIntoTheWorkAreaAndIsCentred) {
    QWidget form;
    form.setWindowTitle("Large");
    form.setGeometry(0, 0, 2000, 1010);
    ASSERT_EQ(form.frameGeometry(), form.geometry());
    const int c = CaptionAllowance(form);
    CenterFormOnScreen(&form);
    EXPECT_EQ(form.geometry(), QRect(40, 40, 1200, 944 - c));
    bvtest::SaveScreenshot(&form, "large_form");
}

// With its frame known, the frame is what is centred, and half pixels are
// dropped.
TEST(FormPlacement, ShownFormIsCentredByItsFrame) {
    QWidget form;
    form.setWindowTitle("Shown");
    form.setGeometry(5, 5, 401, 301);
    ShowWithFrame(form);
    const QRect frame = form.frameGeometry();
    ASSERT_NE(frame, form.geometry());
    CenterFormOnScreen(&form);
    QApplication::processEvents();
    EXPECT_EQ(form.frameGeometry().topLeft(),
              QPoint((kScreenWidth - frame.width()) / 2, (kScreenHeight - frame.height()) / 2));
    EXPECT_EQ(form.size(), QSize(401, 301));
    bvtest::SaveScreenshot(&form, "shown_form");
}

TEST(FormPlacement, OneScreenKeepsFormsThatFitElseCentres) {
    struct Case {
        int left;
        int top;
        bool stays;
    };
    const int w = 400;
    const int h = 300;
    const Case cases[] = {
        {100, 100, true},
        {0, 100, false},
        {100, 0, false},
        {-30, 100, false},
        {kScreenWidth - w - 100, 100, true},  // right edge exactly S(100) inside
        {kScreenWidth - w - 99, 100, false},
        {100, kScreenHeight - h - 100, true},  // bottom edge exactly S(100) inside
        {100, kScreenHeight - h - 99, false},
    };
    for (const Case& c : cases) {
        QWidget form;
        form.setGeometry(c.left, c.top, w, h);
        const int allowance = CaptionAllowance(form);
        PrepareFormOnShow(&form);
        const QPoint expected =
            c.stays ? QPoint(c.left, c.top) : QPoint((kScreenWidth - w) / 2, (kScreenHeight - h - allowance) / 2);
        EXPECT_EQ(form.pos(), expected) << c.left << "," << c.top;
        EXPECT_EQ(form.size(), QSize(w, h));
    }
}

TEST(FormPlacement, KeepFormOnScreenBringsFormsBack) {
    struct Case {
        QRect before;
        QPoint after;
    };
    const Case cases[] = {
        {{-500, 100, 400, 300}, {10, 100}},
        {{100, -20, 400, 300}, {100, 10}},
        {{1200, 100, 400, 300}, {kScreenWidth - 400 - 150, 100}},
        {{100, 900, 400, 300}, {100, kScreenHeight - 300 - 150}},
        {{1130, 874, 400, 300}, {1130, 874}},  // still S(150) inside
    };
    for (const Case& c : cases) {
        QWidget form;
        form.setGeometry(c.before);
        KeepFormOnScreen(&form);
        EXPECT_EQ(form.pos(), c.after) << c.before.x() << "," << c.before.y();
    }
}

TEST(FormPlacement, FormShowingFollowsVisibilityAndMinimising) {
    EXPECT_TRUE(IsFormShowing(nullptr));
    EXPECT_FALSE(IsFormHidden(nullptr));
    QWidget form;
    form.setWindowTitle("Showing");
    form.setGeometry(100, 100, 300, 200);
    EXPECT_FALSE(IsFormShowing(&form));
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(IsFormShowing(&form));
    bvtest::SaveScreenshot(&form, "showing");
    form.showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(IsFormShowing(&form));
    EXPECT_TRUE(IsFormHidden(&form));
    form.showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(IsFormShowing(&form));
    form.hide();
    EXPECT_FALSE(IsFormShowing(&form));
}

TEST(FormPlacement, FindParentFormLooksAtMost50LevelsUp) {
    QWidget form;
    auto* label = new QLabel("Label", new QWidget(&form));
    auto* dialog = new QDialog(&form);
    auto* dialogLabel = new QLabel("In dialog", dialog);
    EXPECT_EQ(FindParentForm(&form), &form);
    EXPECT_EQ(FindParentForm(label), &form);
    EXPECT_EQ(FindParentForm(dialogLabel), dialog);
    EXPECT_EQ(FindParentForm(nullptr), nullptr);

    // A chain of 51 widgets below the form: the 50th still finds it.
    QWidget* chain[52] = {&form};
    for (int level = 1; level <= 51; ++level) chain[level] = new QWidget(chain[level - 1]);
    EXPECT_EQ(FindParentForm(chain[50]), &form);
    EXPECT_EQ(FindParentForm(chain[51]), nullptr);
}

TEST(FormPlacement, ScrollBarHeightIsTheStylesOwn) {
    QScrollBar bar(Qt::Horizontal);
    EXPECT_EQ(GetHScrollBarHeight(), bar.sizeHint().height());
    EXPECT_GT(GetHScrollBarHeight(), 0);
    EXPECT_FALSE(IsMultiMonitor());
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::TOffscreenScreens screens({{0, 0, kScreenWidth, kScreenHeight, 96}});
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
