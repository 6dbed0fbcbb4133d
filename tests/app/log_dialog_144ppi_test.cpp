// The log window on a screen of 144 pixels per inch: the status panel under
// the Page tab's viewer grows with the density and shows the link under the
// mouse whole, at the bottom of the page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <string>

#include "app/log_dialog.h"
#include "controls/page_control.h"
#include "controls/qv_status_bar.h"
#include "diagnostics/trace_desktop.h"
#include "engine/engine_test_env.h"
#include "foundation/dpi_scaling.h"
#include "support/density_main.h"
#include "support/screenshots.h"
#include "support/text_ink.h"
#include "views/web_view_lite.h"

namespace {

TEST(LogDialog144, TheStatusPanelShowsTheLinkWhole) {
    bvtest::EngineTestEnv env;
    TdlgLog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.QVPageControl1->SetActivePage(dialog.tsPage);
    const std::string link = "https://127.0.0.1/typing/page?query=1";
    // As when the mouse is over a link of the page.
    dialog.WebViewLite1->aaa_OnLinkHover(dialog.WebViewLite1, link);
    ASSERT_EQ(dialog.QVStatusBar1->Text().toStdString(), link);

    TQVStatusBar* status = dialog.QVStatusBar1;
    TWebViewLite* page = dialog.WebViewLite1;
    EXPECT_EQ(status->height(), ScaleForDpi(23));
    EXPECT_EQ(status->geometry().bottom(), page->contentsRect().bottom());
    dialog.grab();
    bvtest::SaveScreenshot(&dialog, "page_tab");
    const QImage picture = page->grab().toImage();
    bvtest::SaveScreenshot(picture, "page_with_status_panel");
    bvtest::ExpectTextWhollyInside(picture, status->geometry(), status, DefaultCanvasFont(), link);
    // The empty page above it shows no text.
    EXPECT_EQ(bvtest::TextInkCount(picture, picture.rect()), bvtest::TextInkCount(picture, status->geometry()));
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144); }
