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
    }
}

// Progress bars at 0, 33, 50 and 100 on a form.
inline void SaveProgressBarGallery() {
    QWidget form;
    form.resize(ScaleForDpi(160), ScaleForDpi(130));
    int top = ScaleForDpi(8);
    for (int position : {0, 33, 50, 100}) {
        auto* bar = new TQVProgressBar(&form);
        bar->move(ScaleForDpi(20), top);
        bar->SetPosition(position);
        SaveScreenshot(bar, "progress_" + std::to_string(position));
        top += ScaleForDpi(30);
    }
    form.show();
    SaveScreenshot(&form, "progress_bars");
}

}  // namespace bvtest
