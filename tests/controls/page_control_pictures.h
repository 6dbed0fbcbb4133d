#pragma once
// The page control's picture tests that run at every density: where the
// captions lie in the drawn tabs, the caption of the active tab beside its
// close button on every tab shape, and the gallery of every look.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "foundation/dpi_scaling.h"
#include "page_control_fixture.h"
#include "support/screenshots.h"
#include "support/text_ink.h"

namespace pagetest {

inline QRect Inside(const TRect& r) { return QRect(r.Left + 1, r.Top + 1, r.Width() - 2, r.Height() - 2); }

// The close button's box as drawn: the button widened by 2 on each side.
inline QRect CloseButtonBox(const TQVPageControl* pc) {
    const TRect b = pc->CloseButtonRect();
    return QRect(b.Left - 2, b.Top - 2, b.Width() + 4, b.Height() + 4);
}

// Measured on the picture of the control: every tab drawn in the row holds
// its caption inside its rectangle, clear of the tab's first and last rows;
// no caption pixel lies under the close button; and the captions (and the
// tab-list button's arrow) are the only text-dark pixels of the control, so
// nothing is drawn into the page or beside the row.
inline void ExpectCaptionsInsideTabs(const TQVPageControl* pc, const QImage& image) {
    ASSERT_EQ(image.size(), pc->size());
    int inTabs = 0;
    for (int i = 0; i < pc->GetPageCount(); ++i) {
        const TQVTabSheet* page = pc->GetPage(i);
        if (!page->PageVisible() || !page->TabVisible()) continue;
        const TRect r = pc->TabRect(i);
        if (r.Right > pc->TabAreaRight()) break;
        SCOPED_TRACE("tab " + page->Caption());
        const QRect ink = bvtest::TextInkBounds(image, Inside(r));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.top(), r.Top + 1);
        EXPECT_LT(ink.bottom(), r.Bottom - 2);
        inTabs += bvtest::TextInkCount(image, Inside(r));
    }
    if (pc->HasCloseButton()) {
        ASSERT_NE(pc->CloseButtonRect().Left, -1);
        EXPECT_EQ(bvtest::TextInkCount(image, CloseButtonBox(pc)), 0);
    }
    const int arrow =
        (pc->Options() & pgTabsPopup) != 0 ? bvtest::TextInkCount(image, ToQRect(pc->TabsButtonRect())) : 0;
    EXPECT_EQ(bvtest::TextInkCount(image, image.rect()), inTabs + arrow);
}

// A tab shape that carries a close button.
struct CloseButtonShape {
    const char* name;
    std::function<void(TQVPageControl&)> setup;
};

inline const std::vector<CloseButtonShape>& CloseButtonShapes() {
    static const std::vector<CloseButtonShape> shapes = {
        {"straight-top", [](TQVPageControl&) {}},
        {"slanted-right", [](TQVPageControl& pc) { pc.SetTabSlant(TTabSlant::slRight); }},
        {"slanted-left", [](TQVPageControl& pc) { pc.SetTabSlant(TTabSlant::slLeft); }},
        {"bottom",
         [](TQVPageControl& pc) {
             pc.Setaaa_ThemeUser(false);
             pc.SetTabStyle(TTabStyle::tsWin);
             pc.SetTabPosition(TTabPosition::tpBottom);
         }},
        {"bottom-themed",
         [](TQVPageControl& pc) {
             pc.Setaaa_ThemeXP(true);
             pc.SetTabPosition(TTabPosition::tpBottom);
         }},
    };
    return shapes;
}

// The active tab made so wide that its caption fits beside the close
// button, though not when centred in the whole tab: on every shape the
// caption is drawn whole, left of the button, and nothing of it lies under
// the button.
inline void CheckCaptionsBesideTheCloseButton() {
    const std::string caption = "Second page";
    for (const CloseButtonShape& shape : CloseButtonShapes()) {
        SCOPED_TRACE(shape.name);
        PageForm f(
            {"One", caption, "Three"}, QSize(ScaleForDpi(360), ScaleForDpi(160)),
            [&](TQVPageControl& pc) {
                shape.setup(pc);
                pc.SetmyAutoFitTabs(false);
                pc.SetOptions(pgTabCloseButton | pgBoldActiveTab);
            },
            1);
        TFont bold = FromQFont(f.pc->font());
        bold.Style |= fsBold;
        TCanvas measuring = TCanvas::Measuring(f.pc);
        measuring.Font = bold;
        f.pages[1]->SetTabWidth(measuring.TextWidth(caption) + ScaleForDpi(34));
        const QImage image = Settle(f.pc);
        bvtest::SaveScreenshot(image, std::string(shape.name) + "-" + std::to_string(GetScreenPpi()));
        ExpectCaptionsInsideTabs(f.pc, image);

        const QRect box = CloseButtonBox(f.pc);
        const QRect ink = bvtest::TextInkBounds(image, Inside(f.pc->TabRect(1)));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LT(ink.right(), box.left());
        const QRect whole = bvtest::WholeTextInk(f.pc, bold, caption);
        EXPECT_GE(ink.width(), whole.width());
        EXPECT_GE(ink.height(), whole.height());
    }
}

inline void SwitchesOff(TQVPageControl& pc) { pc.Setaaa_ThemeUser(false); }

// Every look at the screen's density: the three theme switches and the
// eight styles, each with top and bottom tabs in the three slants, a hot
// tab, the close button and the tab-list button; one picture per look, and
// each control's captions measured on its picture.
inline void SaveGallery() {
    struct Look {
        std::string name;
        std::function<void(TQVPageControl&)> setup;
    };
    std::vector<Look> looks = {
        {"user", [](TQVPageControl&) {}},
        {"xp", [](TQVPageControl& pc) { pc.Setaaa_ThemeXP(true); }},
        {"windows", [](TQVPageControl& pc) { pc.Setaaa_ThemeWindows(true); }},
    };
    const char* styles[] = {"classic", "skin-silver", "skin-blue", "contrast", "win", "win-xp", "win-blue", "system"};
    for (int s = 0; s < 8; ++s)
        looks.push_back({std::string("style-") + styles[s], [s](TQVPageControl& pc) {
                             SwitchesOff(pc);
                             pc.SetTabStyle(static_cast<TTabStyle>(s));
                         }});
    for (const Look& look : looks) {
        const int w = ScaleForDpi(420);
        const int h = ScaleForDpi(90);
        QImage sheet(w, 6 * h, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        int row = 0;
        for (TTabPosition position : {TTabPosition::tpTop, TTabPosition::tpBottom}) {
            for (TTabSlant slant : {TTabSlant::slNone, TTabSlant::slLeft, TTabSlant::slRight}) {
                SCOPED_TRACE(look.name + " row " + std::to_string(row));
                PageForm f(
                    {"&First", "Second page", "Third", "Fourth"}, QSize(w, h - 4),
                    [&](TQVPageControl& pc) {
                        look.setup(pc);
                        pc.SetTabPosition(position);
                        pc.SetTabSlant(slant);
                        pc.SetOptions(pgTabCloseButton | pgTabsPopup | pgBoldActiveTab);
                    },
                    1);
                Settle(f.pc);
                const TRect hotTab = f.pc->TabRect(2);
                SendMouse(f.pc, QEvent::MouseMove,
                          QPoint(hotTab.Left + hotTab.Width() / 3, (hotTab.Top + hotTab.Bottom) / 2));
                const QImage image = Settle(f.pc);
                ExpectCaptionsInsideTabs(f.pc, image);
                painter.drawImage(0, row * h, image);
                ++row;
            }
        }
        painter.end();
        bvtest::SaveScreenshot(sheet, look.name + "-" + std::to_string(GetScreenPpi()));
    }
}

}  // namespace pagetest
