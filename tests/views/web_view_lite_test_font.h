#pragma once
// The fixed measuring setup of the light viewer's layout tests: DejaVu Sans
// at 9 points on a 96-dpi device (12 pixels), so widths do not depend on the
// machine's default font or screen. Expected widths come from the layout's
// own measuring, never from fixed pixel counts.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>

#include <string>
#include <vector>

#include "foundation/canvas.h"
#include "views/web_view_lite_pars.h"

namespace bvtest {

inline QImage MeasuringDevice() {
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);  // 96 dpi
    device.setDotsPerMeterY(3780);
    return device;
}

class WebViewLiteFixture : public ::testing::Test {
protected:
    WebViewLiteFixture() {
        canvas.Font.Name = "DejaVu Sans";
        canvas.Font.Size = 9;
        canvas.Font.Style = 0;
    }
    void SetUp() override {
        ASSERT_EQ(QFontInfo(canvas.QtFont()).family().toStdString(), "DejaVu Sans")
            << "the tests need fonts-dejavu-core";
        pars.InitCharWidths();
    }

    // A fresh layout with its first line, ready for the builder.
    void Begin(int widthPx) {
        pars.ResetState();
        pars.InitCharWidths();
        pars.WidthPx = widthPx;
        pars.AddLine(0);
    }
    int W(const std::string& text, bool bold = false) { return pars.TextWidth(text, bold); }

    // The text of each line, its blocks joined.
    static std::vector<std::string> LineTexts(const TWVPars& p) {
        std::vector<std::string> texts;
        for (int i = 0; i < p.LineCount(); ++i) {
            std::string t;
            for (const TWVBlock& b : p.GetLine(i)->Blocks) t += b.Text;
            texts.push_back(t);
        }
        return texts;
    }
    static std::vector<std::string> BlockTexts(const TWVLine& line) {
        std::vector<std::string> texts;
        for (const TWVBlock& b : line.Blocks) texts.push_back(b.Text);
        return texts;
    }

    QImage device = MeasuringDevice();
    TCanvas canvas = TCanvas::Measuring(&device);
    TWVPars pars{&canvas};
};

// The layout's own promises: the current line is the last line, blocks of a
// line follow one another without gaps from 0, and none reaches past the
// line's width.
inline void ExpectLayoutInvariants(const TWVPars& p, const std::string& what) {
    ASSERT_GT(p.LineCount(), 0) << what;
    EXPECT_EQ(p.CurrentLine(), p.GetLine(p.LineCount() - 1)) << what;
    for (int i = 0; i < p.LineCount(); ++i) {
        const TWVLine& line = *p.GetLine(i);
        int x = 0;
        for (const TWVBlock& b : line.Blocks) {
            EXPECT_EQ(b.X, x) << what << ": line " << i << " block \"" << b.Text << "\"";
            EXPECT_GE(b.Width, 0) << what << ": line " << i;
            x = b.X + b.Width;
        }
        EXPECT_LE(x, line.LineWidth) << what << ": line " << i;
        if (::testing::Test::HasFailure()) return;  // one broken line is enough to show
    }
}

}  // namespace bvtest
