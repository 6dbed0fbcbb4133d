// With two monitors the task dialog is centred over the main form, on
// whichever monitor that is, and over its normal bounds while it is
// minimised or hidden.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>
#include <QTest>

#include "controls/main_form.h"
#include "foundation/dpi_scaling.h"
#include "support/offscreen_screens.h"
#include "support/screenshots.h"
#include "task_dialog_checks.h"

namespace {

// Holds the main form at x 1500 to 2399, wholly on the second screen, which main() puts at x 1280
// to 2559. It is registered before each test and taken back in TearDown, which runs before the
// member is destroyed.
class TaskDialogTwoScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IsMultiMonitor());
        mainForm_.setWindowTitle("Main form");
        mainForm_.setGeometry(1500, 150, 900, 600);
        SetMainForm(&mainForm_);
    }
    void TearDown() override { SetMainForm(nullptr); }

    // Halves are cut to whole pixels: a dialog 401 wide over bounds 900 wide at 1500 starts at
    // 1500 + 499 / 2 = 1749.
    static QPoint CentredOn(const QRect& bounds, const QWidget& dialog) {
        return {bounds.left() + (bounds.width() - dialog.width()) / 2,
                bounds.top() + (bounds.height() - dialog.height()) / 2};
    }

    QWidget mainForm_;
};

TEST_F(TaskDialogTwoScreens, CentredOnTheMainFormOnTheSecondScreen) {
    mainForm_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainForm_));
    bvtest::TShownDialog d(kTaskDialogButtons, "Second screen", "Over the main form.", {"Yes", "No"});
    d.Show();
    const QPoint expected = CentredOn(mainForm_.frameGeometry(), *d.form);
    EXPECT_EQ(d->frameGeometry().topLeft(), expected);
    // Checked apart from the expected point, so that a main form moved to the first screen cannot
    // pass unnoticed.
    EXPECT_GT(d->x(), 1280);
    bvtest::SaveScreenshot(d.form.get(), "second_screen");
}

TEST_F(TaskDialogTwoScreens, HiddenMainFormGivesItsNormalBounds) {
    mainForm_.hide();
    bvtest::TShownDialog d(kTaskDialogMessage, "", "Main form hidden.", {kTaskDialogOk});
    d.Show();
    EXPECT_EQ(d->frameGeometry().topLeft(), CentredOn(mainForm_.normalGeometry(), *d.form));
}

}  // namespace

int main(int argc, char** argv) {
    // The screens come before QApplication, whose constructor loads the platform plugin and its
    // screens.
    bvtest::TOffscreenScreens screens({{0, 0, 1280, 1024, 96}, {1280, 0, 1280, 1024, 96}});
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
