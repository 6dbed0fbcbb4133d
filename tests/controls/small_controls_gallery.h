#pragma once
// Pictures of the status bar, the tab-sheet links and the progress bar, for
// the gallery tests at each screen density.

#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "controls/align.h"
#include "controls/qv_panel.h"
#include "controls/qv_progress_bar.h"
#include "controls/qv_status_bar.h"
#include "controls/qv_tabsheet_link.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "support/screenshots.h"
#include "support/text_ink.h"
#include "tool_bar_gallery.h"

namespace bvtest {

// A form with a status line of a text panel, a right-docked panel and the
// line's own text; each text sits whole inside its panel at the bottom of
// the form, and nothing else of the form carries text.
inline void SaveStatusBarGallery() {
    const TFont font = DefaultCanvasFont();
    QWidget form;
    form.resize(ScaleForDpi(400), ScaleForDpi(120));
    auto* line = new TQVStatusBar(&form);
    auto* left = new TQVStatusBar(line);
    left->resize(ScaleForDpi(150), left->height());
    left->Setaaa_IsStatusPanel(true);
    left->SetText("12 links checked, typing");
    auto* right = new TQVStatusBar(line);
    right->resize(ScaleForDpi(120), right->height());
    right->Setaaa_IsStatusPanel(true);
    SetAlign(right, TAlign::alRight);
    right->SetText("3 errors");
    right->SetMyThemeLineLeft(true);
    line->Loaded();
    left->Loaded();
    right->Loaded();
    form.show();
    // Named by density: one program saves them at several.
    const std::string ppi = "_" + std::to_string(GetScreenPpi());
    SaveScreenshot(&form, "status_bar_form" + ppi);
    SaveScreenshot(line, "status_bar" + ppi);
    const QImage picture = form.grab().toImage();
    EXPECT_EQ(line->geometry(), QRect(0, form.height() - ScaleForDpi(23), form.width(), ScaleForDpi(23)));
    const QRect leftArea(line->mapTo(&form, left->geometry().topLeft()), left->size());
    const QRect rightArea(line->mapTo(&form, right->geometry().topLeft()), right->size());
    EXPECT_EQ(leftArea.height(), line->height());
    EXPECT_EQ(rightArea.right(), form.width() - 1);
    ExpectTextWhollyInside(picture, leftArea, left, font, "12 links checked, typing");
    ExpectTextWhollyInside(picture, rightArea, right, font, "3 errors");
    EXPECT_EQ(TextInkCount(picture, picture.rect()),
              TextInkCount(picture, leftArea) + TextInkCount(picture, rightArea));

    TQVStatusBar plain;
    plain.resize(ScaleForDpi(300), plain.height());
    plain.SetText("Ready");
    plain.Loaded();
    SaveScreenshot(&plain, "status_line_text" + ppi);
    const QImage alone = plain.grab().toImage();
    EXPECT_EQ(alone.height(), ScaleForDpi(23));
    ExpectTextWhollyInside(alone, alone.rect(), &plain, font, "Ready");
}

// Where a link's caption lies in a picture of its panel: the link's area
// right of its image.
inline QRect LinkCaptionArea(const TqvTabsheetLink* link, int imageWidth) {
    const int left = imageWidth > 0 ? ScaleForDpi(1) + ScaleForDpi(4) + imageWidth : 0;
    return link->geometry().adjusted(left, 0, 0, 0);
}

// Expects the gallery's links drawn whole in the picture of their panel:
// the captions of the first three (active, hot, idle) whole inside their
// links; the disabled one in grey only, inside its link and as wide as its
// caption; the one too narrow for its caption cut short inside the link;
// and no dark text outside the header and the links.
inline void ExpectLinksWhole(const QImage& picture, const std::vector<TqvTabsheetLink*>& links, int imageWidth) {
    SCOPED_TRACE(imageWidth > 0 ? "with images" : "without images");
    for (std::size_t i = 0; i < 3; ++i) {
        TFont font = FromQFont(links[i]->font());
        if (links[i]->Hot()) font.Style |= fsUnderline;
        ExpectTextWhollyInside(picture, links[i]->geometry(), links[i], font, links[i]->text().toStdString());
    }
    // Grey text is no dark ink: read where the grey strokes lie.
    const TqvTabsheetLink* disabled = links[3];
    const QRect disabledArea = LinkCaptionArea(disabled, imageWidth);
    EXPECT_EQ(TextInkCount(picture, disabled->geometry()), 0);
    QRect grey;
    for (int y = disabledArea.top(); y <= disabledArea.bottom(); ++y)
        for (int x = disabledArea.left(); x <= disabledArea.right(); ++x)
            if (QColorToColor(picture.pixelColor(x, y)) == 0x808080) grey |= QRect(x, y, 1, 1);
    ASSERT_FALSE(grey.isEmpty());
    EXPECT_GT(grey.top(), disabled->y());
    EXPECT_LT(grey.bottom(), disabled->geometry().bottom() - 1);
    const QRect wholeDisabled = WholeTextInk(disabled, FromQFont(disabled->font()), disabled->text().toStdString());
    EXPECT_GE(grey.width(), wholeDisabled.width() - ScaleForDpi(2));

    // The long caption ends inside its link, clear of the link's edges.
    const TqvTabsheetLink* narrow = links[4];
    const QRect cut = TextInkBounds(picture, narrow->geometry());
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_GT(cut.top(), narrow->y());
    EXPECT_LT(cut.bottom(), narrow->geometry().bottom() - 1);
    EXPECT_LT(cut.right(), narrow->geometry().right());

    // Nothing spills: the links do not overlap, and all dark text is in the
    // header or a link.
    QRect below = picture.rect();
    below.setTop(links[0]->y());
    int inLinks = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        inLinks += TextInkCount(picture, links[i]->geometry());
        if (i > 0) {
            EXPECT_GE(links[i]->y(), links[i - 1]->geometry().bottom() + 1);
        }
    }
    EXPECT_EQ(TextInkCount(picture, below), inLinks);
}

// A panel with links in every state: active, hot, idle, disabled, with and
// without images, one too narrow for its caption.
inline void SaveTabsheetLinksGallery() {
    TImageList images;
    FillImages(images, IconSizeForDpi(16));
    for (bool withImages : {false, true}) {
        TQVPanel panel;
        panel.resize(ScaleForDpi(180), ScaleForDpi(200));
        panel.SetMyTheme(TQVPanelTheme::ptWindows);
        panel.SetMyHeaderCaption("Settings");
        panel.SetMyThemeLineRight(true);
        panel.setContentsMargins(0, ScaleForDpi(32), ScaleForDpi(1), 0);
        const char* captions[] = {"General", "Connection", "Appearance", "Disabled link",
                                  "A caption far too long for the link"};
        std::vector<TqvTabsheetLink*> links;
        for (const char* caption : captions) {
            auto* link = new TqvTabsheetLink(&panel);
            link->SetCaption(caption);
            if (withImages) {
                link->SetImages(&images);
                link->SetImageIndex(0);
            }
            link->move(0, ScaleForDpi(32) + ScaleForDpi(18) * static_cast<int>(links.size()));
            link->Loaded();
            links.push_back(link);
        }
        links[3]->setEnabled(false);
        links[0]->Activate();
        MakeHot(links[1]);
        panel.show();
        SaveScreenshot(&panel, withImages ? "links_with_images" : "links");
        ExpectLinksWhole(panel.grab().toImage(), links, withImages ? images.Width() : 0);
    }
}

// Expects a progress bar drawn whole in `bar`, a rectangle of the picture:
// the frame all round it, then from the inner left edge `filled` columns of
// the fill, the trough over the rest, every inner row alike.
inline void ExpectProgressBarPicture(const QImage& picture, QRect bar, int filled) {
    SCOPED_TRACE("bar filled " + std::to_string(filled) + " columns");
    ASSERT_TRUE(picture.rect().contains(bar));
    const TColor frame = ColorToRGB(clBtnShadow);
    const TColor trough = ColorToRGB(DarkerColor(clBtnFace, 10));
    const TColor fill = 0xD77800;
    const auto at = [&picture, &bar](int x, int y) {
        return QColorToColor(picture.pixelColor(bar.left() + x, bar.top() + y));
    };
    const int w = bar.width();
    const int h = bar.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const TColor expected = edge ? frame : x <= filled ? fill : trough;
            if (at(x, y) != expected) {
                ADD_FAILURE() << "pixel " << x << "," << y << " of " << w << "x" << h;
                return;
            }
        }
    }
}

// Progress bars at 0, 33, 50 and 100 on a form, each drawn whole.
inline void SaveProgressBarGallery() {
    QWidget form;
    form.resize(ScaleForDpi(160), ScaleForDpi(130));
    int top = ScaleForDpi(8);
    std::vector<TQVProgressBar*> bars;
    for (int position : {0, 33, 50, 100}) {
        auto* bar = new TQVProgressBar(&form);
        bar->move(ScaleForDpi(20), top);
        bar->SetPosition(position);
        SaveScreenshot(bar, "progress_" + std::to_string(position));
        top += ScaleForDpi(30);
        bars.push_back(bar);
    }
    form.show();
    SaveScreenshot(&form, "progress_bars");
    const QImage picture = form.grab().toImage();
    // The fill covers the position's share of the inner width, rounded down.
    for (const TQVProgressBar* bar : bars)
        ExpectProgressBarPicture(picture, bar->geometry(), (bar->width() - 2) * bar->Position() / 100);
}

}  // namespace bvtest
