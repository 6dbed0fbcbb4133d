// The themed panel's header heights and the gallery of the panels and chain
// controls at 144 pixels per inch: the screen and the density source both
// answer 144.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "diagnostics/trace_desktop.h"
#include "panels_gallery.h"
#include "support/density_main.h"

// The header height is kept in 96-dpi units and scaled once, where the band
// is drawn: the wizard headers size the panel from it and read it back
// unchanged, and a band higher than the panel is cut to the panel.
TEST(QVPanel144, HeaderHeightsAreDesignUnits) {
    using enum TQVPanelTheme;
    for (int units : {60, 61, 23}) {
        SCOPED_TRACE(units);
        TQVPanel header;
        header.SetMyTheme(ptWizardHeader);
        header.SetMyHeaderCaption("Header");
        header.SetMyHeaderHeight(units);
        EXPECT_EQ(header.height(), ScaleForDpi(units) + 1);
        header.grab();
        EXPECT_EQ(header.MyHeaderHeight(), units);

        TQVPanel header2;
        header2.SetMyTheme(ptWizardHeader2);
        header2.SetMyHeaderHeight(units);
        EXPECT_EQ(header2.height(), ScaleForDpi(units));
        header2.grab();
        EXPECT_EQ(header2.MyHeaderHeight(), units);
    }
    // A panel made higher in pixels takes its band from it.
    TQVPanel header2;
    header2.SetMyTheme(ptWizardHeader2);
    header2.resize(ScaleForDpi(200), ScaleForDpi(50));
    header2.grab();
    EXPECT_EQ(header2.MyHeaderHeight(), 50);

    // The status look, 23 units high: the default band of 28 is cut to the
    // panel, a band of 23 fits as it is; either way the text is whole.
    for (int units : {28, 23}) {
        SCOPED_TRACE(units);
        TQVPanel status;
        status.resize(ScaleForDpi(200), ScaleForDpi(23));
        status.SetMyTheme(ptStatusbar);
        status.SetMyHeaderHeight(units);
        status.SetMyHeaderCaption("Typing");
        const QImage image = status.grab().toImage();
        bvtest::SaveScreenshot(image, "status_look_" + std::to_string(units));
        EXPECT_LE(ScaleForDpi(status.MyHeaderHeight()), status.height());
        EXPECT_GE(ScaleForDpi(status.MyHeaderHeight()), status.height() - ScaleForDpi(1));
        bvtest::ExpectTextWhollyInside(image, image.rect(), &status, DefaultCanvasFont(), "Typing");
    }
}

TEST(PanelsGallery144, PanelLooks) { bvtest::SavePanelLooks(); }
TEST(PanelsGallery144, PlainPanelsAndAlign) { bvtest::SavePlainPanels(); }
TEST(PanelsGallery144, ChainControls) { bvtest::SaveChainControls(); }

int main(int argc, char** argv) { return bvtest::RunGuiTestsAtPpi(argc, argv, 144); }
